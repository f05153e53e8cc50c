# The static libraries among the given layers (a layer of headers only has none).
function(kova_layer_archives out)
  set(archives)
  foreach(l ${ARGN})
    get_target_property(_type kova_${l} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives kova_${l})
    endif()
  endforeach()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# kova_layer(NAME LOWER...): the static library kova_NAME of the folder NAME, compiled with a
# header view of its own folder and the LOWER folders only, and a check that it links alone
# against the LOWER layers.
set(KOVA_LAYER_VIEWS ${CMAKE_BINARY_DIR}/layer_headers)

function(kova_layer name)
  set(lower ${ARGN})
  set_property(GLOBAL PROPERTY KOVA_LOWER_${name} ${lower})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/${name}/*.c ${CMAKE_SOURCE_DIR}/${name}/*.S)
  if(KOVA_LAYER_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "${KOVA_LAYER_EXCLUDE}")
  endif()
  # The header view: a folder of links named like the source folders the layer may include.
  set(view ${KOVA_LAYER_VIEWS}/${name})
  file(MAKE_DIRECTORY ${view})
  # Only the links themselves are removed (never what they point to).
  file(GLOB _old LIST_DIRECTORIES true ${view}/*)
  foreach(_link ${_old})
    if(IS_SYMLINK ${_link})
      file(REMOVE ${_link})
    endif()
  endforeach()
  foreach(dir ${name} ${lower})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${view}/${dir} SYMBOLIC)
  endforeach()
  set(includes ${view})
  if(name STREQUAL "mfc" OR "mfc" IN_LIST lower)
    list(APPEND includes ${CMAKE_SOURCE_DIR}/mfc)
  endif()
  if(_src)
    add_library(kova_${name} STATIC ${_src})
    target_include_directories(kova_${name} PRIVATE ${includes})
    target_include_directories(kova_${name} INTERFACE ${includes})
    foreach(l ${lower})
      if(TARGET kova_${l})
        target_link_libraries(kova_${name} PUBLIC kova_${l})
      endif()
    endforeach()
    # Linked alone as a DLL with the layers below it: every symbol must resolve downward.
    kova_layer_archives(below ${lower})
    add_library(kova_${name}_link_check SHARED ${CMAKE_SOURCE_DIR}/cmake/link_check.c)
    target_link_libraries(kova_${name}_link_check PRIVATE
      "-Wl,--whole-archive" kova_${name} "-Wl,--no-whole-archive" ${below}
      TIFF::TIFF ZLIB::ZLIB ${KOVA_WIN_LIBS})
    target_link_options(kova_${name}_link_check PRIVATE -Wl,--exclude-all-symbols)
    set_target_properties(kova_${name}_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY
      ${CMAKE_BINARY_DIR}/link_check RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_check)
  else()
    # A layer with headers only (its subsystem is not built yet).
    add_library(kova_${name} INTERFACE)
    target_include_directories(kova_${name} INTERFACE ${includes})
  endif()
endfunction()

# Links the whole archives of the given layers (top first) into a program, so that a function
# defined in two of them, or twice in one, fails the link.
function(kova_link_layers target)
  kova_layer_archives(archives ${ARGN})
  target_link_libraries(${target} PRIVATE "-Wl,--whole-archive" ${archives} "-Wl,--no-whole-archive"
    TIFF::TIFF ZLIB::ZLIB ${KOVA_WIN_LIBS})
endfunction()

# The layer and every layer below it, top first.
function(kova_layer_chain out name)
  get_property(_lower GLOBAL PROPERTY KOVA_LOWER_${name})
  set(${out} ${name} ${_lower} PARENT_SCOPE)
endfunction()
