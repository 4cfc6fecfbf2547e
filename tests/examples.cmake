# The examples of doc/library.md (examples/), run as programs against fixtures and a loopback
# server, so the guide's code cannot rot.
if(KESTREL_EXAMPLES)
  kestrel_add_test(examples_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/examples/examples_test.cpp
    LIBS kestrel_test_support)
  target_compile_definitions(examples_test PRIVATE KESTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  foreach(example IN LISTS KESTREL_EXAMPLES)
    target_compile_definitions(examples_test PRIVATE
      EXAMPLE_${example}="$<TARGET_FILE:example_${example}>")
    add_dependencies(examples_test example_${example})
  endforeach()
endif()
