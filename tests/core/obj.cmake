# The OBJ writer's tests read files back with assimp, and with three.js's
# OBJLoader and MTLLoader through node when the npm package is installed
# (scripts/bootstrap puts it in build/npm).
find_package(assimp REQUIRED)
if(TARGET test_obj_export)
  target_link_libraries(test_obj_export PRIVATE assimp::assimp)
  target_compile_definitions(test_obj_export PRIVATE
    QUARRION_NODE_MODULES="${CMAKE_SOURCE_DIR}/build/npm/node_modules|${CMAKE_BINARY_DIR}/npm/node_modules"
    QUARRION_THREE_SCRIPT="${PROJECT_SOURCE_DIR}/tests/js/three_read.mjs")
  set_tests_properties(test_obj_export PROPERTIES TIMEOUT 900)
endif()
