# The product's own code (the layers, the windows, the console program and the simulator) also
# builds with -Wshadow and -Wconversion: a narrowing of a byte, a count or a tick that nobody
# wrote on purpose is where a wrong byte on the wire would come from. Tests, benchmarks and tools
# keep -Wall -Wextra.
set(kl720_strict_warnings -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang's -Wconversion takes in every signed and unsigned mix as well; GCC's, for C++, does not.
    list(APPEND kl720_strict_warnings -Wno-sign-conversion)
endif()

function(kl720_targets_below directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        kl720_targets_below(${folder} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# A room without a CMakeLists.txt of its own (cmake/layers.txt) comes with its folder's targets.
foreach(layer ${kl720_product_layers})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${layer}/CMakeLists.txt)
        continue()
    endif()
    get_property(added DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
    if(NOT ${PROJECT_SOURCE_DIR}/${layer} IN_LIST added)
        continue()
    endif()
    kl720_targets_below(${PROJECT_SOURCE_DIR}/${layer} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY"
           OR type STREQUAL "OBJECT_LIBRARY" OR type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE ${kl720_strict_warnings})
        endif()
    endforeach()
endforeach()
