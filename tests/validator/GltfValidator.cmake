# The glTF validator as a CTest fixture, and a function that checks files with it.
#
#   include(${PROJECT_SOURCE_DIR}/tests/validator/GltfValidator.cmake)
#   ovra_add_gltf_validation(<test name> PATHS <files or folders>... [REQUIRES <fixtures>...] [NO_WARNINGS])
#
# adds a test that fails when any .gltf or .glb file among PATHS (folders are
# searched, not recursively) has a validator error, or with NO_WARNINGS a
# warning. REQUIRES names the fixtures
# whose setup tests write those files. The validator is installed once per
# build tree, from the pinned lock file, by the test gltf_validator_install.
include_guard(GLOBAL)

find_program(OVRA_NODE NAMES node nodejs)
find_program(OVRA_NPM npm)
# Cache variables: the guard skips later includes, whose folders need them too.
set(OVRA_GLTF_VALIDATOR_SOURCE ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
set(OVRA_GLTF_VALIDATOR_PREFIX ${PROJECT_BINARY_DIR}/gltf-validator CACHE INTERNAL "")

# npm ci wants the manifest and the lock file beside the node_modules it fills.
configure_file(${OVRA_GLTF_VALIDATOR_SOURCE}/package.json ${OVRA_GLTF_VALIDATOR_PREFIX}/package.json COPYONLY)
configure_file(${OVRA_GLTF_VALIDATOR_SOURCE}/package-lock.json ${OVRA_GLTF_VALIDATOR_PREFIX}/package-lock.json COPYONLY)
add_test(NAME gltf_validator_install
  COMMAND ${OVRA_NPM} ci --no-audit --no-fund --prefix ${OVRA_GLTF_VALIDATOR_PREFIX})
set_tests_properties(gltf_validator_install PROPERTIES FIXTURES_SETUP gltf_validator TIMEOUT 600)

function(ovra_add_gltf_validation name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_WARNINGS" "" "PATHS;REQUIRES")
  if(NOT arg_PATHS)
    message(FATAL_ERROR "ovra_add_gltf_validation(${name}): no PATHS")
  endif()
  set(strict "")
  if(arg_NO_WARNINGS)
    set(strict --no-warnings)
  endif()
  add_test(NAME ${name} COMMAND ${OVRA_NODE} ${OVRA_GLTF_VALIDATOR_SOURCE}/validate.js ${strict} ${arg_PATHS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "NODE_PATH=${OVRA_GLTF_VALIDATOR_PREFIX}/node_modules"
    FIXTURES_REQUIRED "gltf_validator;${arg_REQUIRES}")
endfunction()
