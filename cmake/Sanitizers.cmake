# Sanitizer builds. SANITIZER=address instruments everything built here (our code, the tests and the
# SQLCipher library) with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; SANITIZER=thread
# with ThreadSanitizer. Any report ends the process with an error, so a test with a report fails.
# scripts/sanitize builds these into their own folders and runs the suite with the runtime options.

set(SANITIZER "" CACHE STRING "Sanitizer to build with: empty, address or thread")
set_property(CACHE SANITIZER PROPERTY STRINGS "" address thread)

if(SANITIZER STREQUAL "address")
  # Without the vptr check: JavaScriptCore is built without RTTI, and the standard library's inline
  # functions that it shares with us (shared_ptr's release) would report its objects as invalid. With the
  # check of floating-point to integer conversions, which "undefined" leaves out.
  set(_sanitize_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr
                      -fno-sanitize-recover=all)
elseif(SANITIZER STREQUAL "thread")
  set(_sanitize_flags -fsanitize=thread)
elseif(NOT SANITIZER STREQUAL "")
  message(FATAL_ERROR "SANITIZER must be empty, address or thread, not '${SANITIZER}'")
endif()

if(_sanitize_flags)
  # Readable stacks at a speed that keeps the suite within its timeouts.
  add_compile_options(${_sanitize_flags} -O1 -fno-omit-frame-pointer)
  add_link_options(${_sanitize_flags})
endif()
