# Runs COMMAND (a ;-list) and fails unless it ends with 0 and printed what the README's sample
# prints: values of DEMO/ALPHA and "answer: 5 records".
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc
                TIMEOUT 60)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sample ended with ${rc}")
endif()
if(NOT out MATCHES "DEMO/ALPHA = -?[0-9]+\n")
  message(FATAL_ERROR "the sample printed no DEMO/ALPHA value")
endif()
if(NOT out MATCHES "answer: 5 records\n")
  message(FATAL_ERROR "the sample printed no answer")
endif()
