# The Windows host, cross-built with mingw-w64 as a project of its own
# (host/win32), and its one test, `windows-host`, run under Wine.
include(ExternalProject)

option(OVENLARK_BUILD_WINDOWS_HOST "Cross-build the Windows host when mingw-w64 is present" ${OVENLARK_BUILD_TESTS})
set(OVENLARK_WINDOWS_HOST_JOBS 2 CACHE STRING "Parallel jobs of the Windows host's build")

set(windows_host_binary_dir ${CMAKE_BINARY_DIR}/host/windows)
set(windows_host_missing "")
find_program(OVENLARK_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(OVENLARK_MINGW_WINDRES x86_64-w64-mingw32-windres)
find_program(OVENLARK_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(NOT OVENLARK_BUILD_WINDOWS_HOST)
  set(windows_host_missing "the Windows host is not built (OVENLARK_BUILD_WINDOWS_HOST=OFF)")
elseif(NOT OVENLARK_MINGW_CXX)
  set(windows_host_missing "x86_64-w64-mingw32-g++-posix not found (scripts/setup --tests installs it)")
elseif(NOT OVENLARK_MINGW_WINDRES)
  set(windows_host_missing "x86_64-w64-mingw32-windres not found (scripts/setup --tests installs it)")
endif()

if(NOT windows_host_missing)
  set(windows_host_args
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DOVENLARK_VERSION=${PROJECT_VERSION}
    -DOVENLARK_COMPANY_NAME=${OVENLARK_COMPANY_NAME})
  if(CCACHE_PROGRAM)
    list(APPEND windows_host_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
  endif()
  ExternalProject_Add(windows_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/host/win32
    BINARY_DIR ${windows_host_binary_dir}
    CMAKE_ARGS ${windows_host_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${OVENLARK_WINDOWS_HOST_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
endif()

if(OVENLARK_BUILD_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(windows_host_test_args
    --build ${windows_host_binary_dir}
    --prefix ${windows_host_binary_dir}/wineprefix
    --company ${OVENLARK_COMPANY_NAME})
  if(OVENLARK_MINGW_OBJDUMP)
    list(APPEND windows_host_test_args --objdump ${OVENLARK_MINGW_OBJDUMP})
  endif()
  if(windows_host_missing)
    list(APPEND windows_host_test_args --missing "${windows_host_missing}")
  endif()
  add_test(NAME windows-host
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/host/tests/windows/run_windows_host_tests ${windows_host_test_args})
  # Each Wine run has its own 60 s limit; the whole allows for a first prefix.
  set_tests_properties(windows-host PROPERTIES LABELS windows-host SKIP_RETURN_CODE 77 TIMEOUT 1200)
endif()
