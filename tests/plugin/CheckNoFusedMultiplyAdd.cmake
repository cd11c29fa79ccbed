# Fails when the disassembly of MODULE holds a fused multiply-add (vfmadd, vfmsub, vfnmadd,
# vfnmsub, in any form): a fused product rounds once where the plain loop rounds twice, and
# the samples would no longer be the plain loop's. The AVX2 code is the one place where the
# compiler could use them; -mavx2 does not enable FMA, and -ffp-contract=off forbids fusing.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[ \t]v?fn?m(add|sub)[0-9a-z]*[ \t]" fused "${listing}")
if(fused)
  list(LENGTH fused count)
  message(FATAL_ERROR "${MODULE} holds ${count} fused multiply-add instructions")
endif()
string(REGEX MATCHALL "[ \t]vmulpd[ \t]+[^\n]*%ymm" wide "${listing}")
list(LENGTH wide count)
if(count EQUAL 0)
  message(FATAL_ERROR "${MODULE} holds no AVX2 multiplication: the check looked at the wrong code")
endif()
message(STATUS "${MODULE}: no fused multiply-add; ${count} 256-bit multiplications")
