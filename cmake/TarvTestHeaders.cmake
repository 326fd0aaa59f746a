# The test framework's headers, compiled once into a precompiled header that the targets of the test
# folders reuse: parsing GoogleTest and GoogleMock takes about two seconds of each object's compile.
#
# GCC uses a precompiled header only with the code model it was made with, and the targets that link
# Qt must be built with -fPIC: every target that reuses it, and the header itself, is built so.
# Through the precompiled header, GCC 12 takes the standard library's inline code for the project's
# own and reports its known false positives on std::string's operator+ (a memcpy said to run past a
# 16-byte buffer): the targets that reuse it leave that family of warnings out.
set(TARV_TEST_HEADERS_OPTIONS
  -fPIC -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tarv_test_headers.cc
  CONTENT "// The precompiled header of the tests is made beside this object.\n")
add_library(tarv_test_headers OBJECT ${CMAKE_BINARY_DIR}/tarv_test_headers.cc)
target_link_libraries(tarv_test_headers PRIVATE GTest::gtest GTest::gmock)
target_precompile_headers(tarv_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
target_compile_options(tarv_test_headers PRIVATE ${TARV_TEST_HEADERS_OPTIONS})

# tarv_reuse_test_headers(<folder>)
# Makes every target of <folder> (a folder added with add_subdirectory) that links the test
# framework reuse its precompiled header.
function(tarv_reuse_test_headers folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries MATCHES "GTest::")
      target_precompile_headers(${target} REUSE_FROM tarv_test_headers)
      target_compile_options(${target} PRIVATE ${TARV_TEST_HEADERS_OPTIONS})
    endif()
  endforeach()
endfunction()
