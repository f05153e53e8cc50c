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

# The hook installers, bottom to top: a layer's installer fills the hook tables of the layers
# below it with that layer's answers (KOVA_HOOK_INSTALLER_<layer>: its header and its name).
# The program's start-up calls them in this order (APP_InstallAllHooks, app/app_hooks.cpp); a
# test program calls those of its own layers in the same order before its first test.
set(KOVA_HOOK_INSTALLER_seams "seams/seams_file.h;SEAM_InstallFromEnvironment")
set(KOVA_HOOK_INSTALLER_sys "sys/sys_hooks.h;SYS_InstallHooks")
set(KOVA_HOOK_INSTALLER_glib "glib/glib_hooks.h;GLIB_InstallHooks")
set(KOVA_HOOK_INSTALLER_ui "ui/ui_hooks.h;UI_InstallHooks")
set(KOVA_HOOK_INSTALLER_view3d "view3d/view3d_hooks.h;GL3D_InstallHooks")
set(KOVA_HOOK_INSTALLER_db "db/db_hooks.h;DB_InstallHooks")
set(KOVA_HOOK_INSTALLER_construct "construct/construct_hooks.h;CONSTRUCT_InstallHooks")
set(KOVA_HOOK_INSTALLER_app "app/app_shell.h;APP_InstallHooks")

# Writes a source file that defines `void TEST_InstallHooks()`, calling the installers of the
# given layers (top first, as kova_layer_chain gives them) bottom to top; its path goes to out.
function(kova_hook_installer_source out name)
  set(layers ${ARGN})
  list(REVERSE layers)
  set(includes "")
  set(calls "")
  foreach(l ${layers})
    if(DEFINED KOVA_HOOK_INSTALLER_${l})
      list(GET KOVA_HOOK_INSTALLER_${l} 0 header)
      list(GET KOVA_HOOK_INSTALLER_${l} 1 installer)
      string(APPEND includes "#include \"${header}\"\n")
      string(APPEND calls "    ${installer}();\n")
    endif()
  endforeach()
  set(file ${CMAKE_BINARY_DIR}/hook_installers/${name}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "// Made by kova_hook_installer_source: the hook installers of this program's layers.\n${includes}\nvoid TEST_InstallHooks()\n{\n${calls}}\n"
    @ONLY)
  set(${out} ${file} PARENT_SCOPE)
endfunction()
