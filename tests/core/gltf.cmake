# The glTF writer's tests read files back with assimp and tinygltf, and run
# the Khronos validator through node when the npm package is installed in one
# of these folders (scripts/bootstrap puts it in build/npm).
find_package(assimp REQUIRED)
find_package(TinyGLTF REQUIRED)
find_package(ZLIB REQUIRED)
set(QUARRION_NODE_MODULES "${CMAKE_SOURCE_DIR}/build/npm/node_modules|${CMAKE_BINARY_DIR}/npm/node_modules")
foreach(test test_gltf_export test_fbx_binary)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE assimp::assimp TinyGLTF::TinyGLTF ZLIB::ZLIB)
    target_compile_definitions(${test} PRIVATE QUARRION_NODE_MODULES="${QUARRION_NODE_MODULES}")
    set_tests_properties(${test} PROPERTIES TIMEOUT 900)
  endif()
endforeach()
