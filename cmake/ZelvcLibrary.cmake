# zelvc_add_library(NAME TARGET OUTPUT_DIR): the library compiled for one processor target.

file(GLOB_RECURSE zelvc_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp")

# Flags every build of the library shares: wrapping arithmetic and exact floating point are part of the
# contract, and nothing may pull in the C++ runtime. Nothing unwinds through the library (no exceptions, no
# callbacks), so it carries no unwind tables: they were a sixteenth of its size.
set(zelvc_common_options -fwrapv -ffp-contract=off -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -fno-asynchronous-unwind-tables -fvisibility=hidden -fvisibility-inlines-hidden)
set(zelvc_warnings -Wall -Wextra -Wpedantic -Wshadow -Wmissing-declarations -Wcast-align -Wvla
    -Wno-psabi)

function(zelvc_target_options out target)
  if(target STREQUAL "portable")
    set(options -DZELVC_PORTABLE -DZELVC_PROCESSOR_CODE="PT")
  elseif(target STREQUAL "sse2")
    if(zelvc_x86 STREQUAL "32")
      set(options -msse2 -mfpmath=sse -mstackrealign -DZELVC_PROCESSOR_CODE="S2")
    else()
      set(options -msse2 -DZELVC_PROCESSOR_CODE="S2")
    endif()
  elseif(target STREQUAL "avx2")
    set(options -march=x86-64-v3 -mtune=generic -DZELVC_PROCESSOR_CODE="A2")
  else()
    message(FATAL_ERROR "ZELVC_TARGET must be portable, sse2 or avx2, not '${target}'")
  endif()
  if(zelvc_x86 STREQUAL "32" AND NOT target STREQUAL "sse2")
    list(APPEND options -mstackrealign)
  endif()
  set(${out} ${options} PARENT_SCOPE)
endfunction()

function(zelvc_add_library name target output_dir)
  zelvc_target_options(target_options ${target})
  add_library(${name} SHARED ${zelvc_sources})
  # Callers need only C99 for the headers; C++20 is the library's own business.
  target_compile_features(${name} PUBLIC c_std_99 PRIVATE cxx_std_20)
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME zelvc
    CXX_EXTENSIONS OFF
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    RUNTIME_OUTPUT_DIRECTORY "${output_dir}"
    ARCHIVE_OUTPUT_DIRECTORY "${output_dir}")
  if(WIN32)
    set_target_properties(${name} PROPERTIES PREFIX "")
  endif()
  target_include_directories(${name}
    PUBLIC "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>" "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>"
    PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(${name} PRIVATE ZELVC_BUILDING ZELVC_TARGET_NAME="${target}"
    ZELVC_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ZELVC_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    ZELVC_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_compile_options(${name} PRIVATE ${zelvc_common_options} ${zelvc_warnings} ${target_options}
    $<$<BOOL:${ZELVC_WERROR}>:-Werror>)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/zelvc.map"
      -Wl,--as-needed -Wl,-z,relro,-z,now)
    # A sanitizer's runtime comes with the program, so only a plain library must be complete on its own.
    if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/zelvc.map")
  elseif(WIN32)
    target_link_options(${name} PRIVATE -static -Wl,--kill-at)
  endif()
  set_property(TARGET ${name} PROPERTY ZELVC_TARGET ${target})
endfunction()
