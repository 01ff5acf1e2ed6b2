# Paths and settings shared by the scripts; sourced, not run.
# The SQLCipher amalgamation lives in a cache folder outside the source tree and is never committed.
project_cache_dir=${PROJECT_CACHE_DIR:-"${XDG_CACHE_HOME:-$HOME/.cache}/tessaline-runtime"}
SQLCIPHER_AMALGAMATION_DIR="$project_cache_dir/sqlcipher-6.0.0/sqlcipher-amalgamation"
BUILD_DIR=${BUILD_DIR:-"$root/build"}
# The tests and the run draw on a virtual display that no assistive technology reads. Left on, the
# toolkit's accessibility bridge asks the session bus for the accessibility bus as it starts, and under
# load that answer can keep the main thread waiting past a test's time limit.
export NO_AT_BRIDGE=1
