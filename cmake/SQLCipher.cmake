# The SQLCipher amalgamation, built in-tree as a static library with every symbol hidden. WebKitGTK loads
# the system SQLite into the same process; hidden symbols keep our calls bound to SQLCipher and keep the
# system library's users away from it. scripts/setup fetches the amalgamation into a cache folder.

set(SQLCIPHER_AMALGAMATION_DIR "" CACHE PATH "Folder holding the SQLCipher amalgamation (sqlite3.c, sqlite3.h)")
if(NOT SQLCIPHER_AMALGAMATION_DIR)
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache_home $ENV{XDG_CACHE_HOME})
  else()
    set(_cache_home $ENV{HOME}/.cache)
  endif()
  set(SQLCIPHER_AMALGAMATION_DIR ${_cache_home}/tessaline-runtime/sqlcipher-6.0.0/sqlcipher-amalgamation)
endif()
if(NOT EXISTS ${SQLCIPHER_AMALGAMATION_DIR}/sqlite3.c)
  message(FATAL_ERROR "SQLCipher amalgamation not found in ${SQLCIPHER_AMALGAMATION_DIR}; run scripts/setup")
endif()

add_library(sqlcipher STATIC ${SQLCIPHER_AMALGAMATION_DIR}/sqlite3.c)
target_include_directories(sqlcipher SYSTEM PUBLIC ${SQLCIPHER_AMALGAMATION_DIR})
target_compile_definitions(sqlcipher
  PUBLIC
    SQLITE_HAS_CODEC
  PRIVATE
    HAVE_STDINT_H=1
    SQLCIPHER_CRYPTO_OPENSSL
    SQLITE_TEMP_STORE=2
    SQLITE_THREADSAFE=1
    SQLITE_EXTRA_INIT=sqlcipher_extra_init
    SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
    SQLITE_OMIT_LOAD_EXTENSION
    # A double-quoted name is always an identifier, never a string literal.
    SQLITE_DQS=0
    # The store reports failures through its own results; the cipher's internal log stays silent.
    SQLCIPHER_OMIT_LOG
    # Store files are made readable by their owner only, whatever the umask; their journals (-wal, -shm,
    # -journal) take the store file's mode.
    SQLITE_DEFAULT_FILE_PERMISSIONS=0600)
target_compile_options(sqlcipher PRIVATE -w -O2 -fvisibility=hidden)
set_target_properties(sqlcipher PROPERTIES C_VISIBILITY_PRESET hidden POSITION_INDEPENDENT_CODE ON)
target_link_libraries(sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
