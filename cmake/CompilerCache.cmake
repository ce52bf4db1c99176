# Included by the native build and the browser build, after project(); CAFE_CACHE_ROOT is the
# repository's top folder.
# A compiler cache outside the build folder (ccache, when installed; CAFE_COMPILER_CACHE=OFF turns it
# off): a fresh clone compiles what an earlier build compiled from the same sources in no time.
# Paths under the source folder are hashed relative to it and written relative to it into the debug
# information, so clones in different folders share entries; the precompiled headers' defines and
# the compile times they record do not split the cache.
option(CAFE_COMPILER_CACHE "Compile through ccache when it is installed" ON)
find_program(CAFE_CCACHE ccache)
if(CAFE_COMPILER_CACHE AND CAFE_CCACHE)
  set(_cafe_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CAFE_CACHE_ROOT} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CAFE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_cafe_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${_cafe_launcher})
  add_compile_options(-fdebug-prefix-map=${CAFE_CACHE_ROOT}/=)
endif()
