# The binary FBX test inflates the arrays itself (zlib).
find_package(ZLIB REQUIRED)
if(TARGET test_fbx_binary)
  target_link_libraries(test_fbx_binary PRIVATE ZLIB::ZLIB)
endif()
