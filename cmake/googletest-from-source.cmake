# GoogleTest for the Windows build, compiled from Debian's source package
# (googletest, in /usr/src/googletest): no prebuilt MinGW library exists, and
# nothing is downloaded.  find_package(GTest) is then answered by this copy.
include(FetchContent)
set(GRIBOLIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the cross-built tests")
if(NOT EXISTS ${GRIBOLIN_GTEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${GRIBOLIN_GTEST_SOURCE}: install Debian's googletest package")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${GRIBOLIN_GTEST_SOURCE} OVERRIDE_FIND_PACKAGE)
# Its warnings are not ours to fix: built without warnings as errors.
set(gribolin_werror ${CMAKE_COMPILE_WARNING_AS_ERROR})
set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
FetchContent_MakeAvailable(GTest)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${gribolin_werror})
