# The product's own code (the layers, the windows, the console program and the simulator) also
# builds with -Wshadow and -Wconversion: a narrowing of a byte, a count or a tick that nobody
# wrote on purpose is where a wrong byte on the wire would come from. Tests, benchmarks and tools
# keep -Wall -Wextra.
set(kl720_strict_warnings -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang's -Wconversion takes in every signed and unsigned mix as well; GCC's, for C++, does not.
    list(APPEND kl720_strict_warnings -Wno-sign-conversion)
endif()

# Each product folder's own targets; a room (cmake/layers.txt) has no CMakeLists.txt of its own and
# is built by its folder's. A folder this build leaves out (the Win32 windows on Linux, the
# simulator on Windows) has none.
get_property(kl720_added_folders DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
foreach(layer ${kl720_product_layers})
    if(NOT ${PROJECT_SOURCE_DIR}/${layer} IN_LIST kl720_added_folders)
        continue()
    endif()
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${layer} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY"
           OR type STREQUAL "OBJECT_LIBRARY" OR type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE ${kl720_strict_warnings})
        endif()
    endforeach()
endforeach()
