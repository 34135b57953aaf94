# The runs of the tools and the checks of the bundle are pytest tests (tests/pytest), run by
# Debian's interpreter: Debian's pytest and jsonschema belong to it, not to whichever python3
# comes first on the PATH.
find_program(NORLEN_PYTEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${NORLEN_PYTEST_PYTHON} -c "import pytest, jsonschema"
                RESULT_VARIABLE _no_pytest OUTPUT_QUIET ERROR_QUIET)
if(NOT NORLEN_PYTEST_PYTHON OR NOT _no_pytest EQUAL 0)
  message(FATAL_ERROR "the run tests need /usr/bin/python3 with pytest and jsonschema: ./run deps")
endif()

# Adds test `name`: the tests of tests/pytest that `selection` names (file.py, file.py::Class,
# file.py::test), given the further arguments (--<setting>=value: the paths they need, listed
# in tests/pytest/conftest.py). The test works in a folder of its own, `name` in the build tree.
# A selection that finds no test fails (pytest exits 4 or 5), so a renamed test cannot vanish;
# -B and no cache keep the source tree clean.
function(norlen_add_pytest name selection)
  add_test(NAME ${name}
           COMMAND ${NORLEN_PYTEST_PYTHON} -B -m pytest -q -p no:cacheprovider
                   ${CMAKE_SOURCE_DIR}/tests/pytest/${selection}
                   --work-dir=${CMAKE_CURRENT_BINARY_DIR}/${name} ${ARGN})
endfunction()
