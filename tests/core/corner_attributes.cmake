# The per-corner attribute tests read every exported format back with assimp.
find_package(assimp REQUIRED)
if(TARGET test_corner_attributes)
  target_link_libraries(test_corner_attributes PRIVATE assimp::assimp)
endif()
if(TARGET test_corner_attributes)
  set(QUARRION_NODE_MODULES "${CMAKE_SOURCE_DIR}/build/npm/node_modules|${CMAKE_BINARY_DIR}/npm/node_modules")
  target_compile_definitions(test_corner_attributes PRIVATE QUARRION_NODE_MODULES="${QUARRION_NODE_MODULES}")
endif()
