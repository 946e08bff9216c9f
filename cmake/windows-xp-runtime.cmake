# The 32-bit Windows programs run from Windows XP SP3 on. The static runtime of Debian's mingw-w64
# imports one function that XP lacks, GetTickCount64 (libwinpthread, which std::thread needs):
# every 32-bit program, tests included, links windows-xp-runtime/tick_count_64.cpp as an object of
# its own, which gives the runtime that count from XP's GetTickCount. scripts/check-windows-imports.sh
# then finds no import newer than XP in the programs. Included once every folder is added.
if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
    return()
endif()

# Every target of `directory` and of the folders it adds, at any depth (the tests' folders, the
# GoogleTest built from source).
function(kl720_targets_below directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        kl720_targets_below(${folder} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

add_library(kl720_tick_count_64 OBJECT ${CMAKE_CURRENT_LIST_DIR}/windows-xp-runtime/tick_count_64.cpp)

kl720_targets_below(${PROJECT_SOURCE_DIR} kl720_all_targets)
foreach(target ${kl720_all_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        # An object of the program itself, not a library: the linker takes it whatever the order.
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:kl720_tick_count_64>)
    endif()
endforeach()
