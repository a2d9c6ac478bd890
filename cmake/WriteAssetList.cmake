# Writes BUILD_ASSETS/asset-list.txt: every file of the source assets
# (SOURCE_ASSETS) and of the build's assets (BUILD_ASSETS: generated content,
# fonts), by path relative to its root, with its size, under a stamp that
# changes whenever any file's content does. A phone build packages both folders
# into the APK and unpacks the listed files on first start (and again when the
# stamp differs): an APK's assets cannot be listed at run time.
#
# The source folder wins where both have the same path, as it does when the
# desktop game looks a file up. The file is only rewritten when it changes.
#
# cmake -DSOURCE_ASSETS=DIR -DBUILD_ASSETS=DIR -P WriteAssetList.cmake

cmake_minimum_required(VERSION 3.25)

set(list_name "asset-list.txt")
set(lines "")
set(seen "")
foreach(root IN ITEMS "${SOURCE_ASSETS}" "${BUILD_ASSETS}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  list(SORT files)
  foreach(rel IN LISTS files)
    if(rel STREQUAL list_name OR rel IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${rel}")
    file(SIZE "${root}/${rel}" size)
    file(SHA256 "${root}/${rel}" hash)
    string(APPEND lines "${size} ${rel}\n")
    string(APPEND hashes "${hash} ${rel}\n")
  endforeach()
endforeach()
string(SHA256 stamp "${hashes}")
set(content "# rovan packaged assets 1\nstamp ${stamp}\n${lines}")

set(out "${BUILD_ASSETS}/${list_name}")
if(EXISTS "${out}")
  file(READ "${out}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${out}" "${content}")
