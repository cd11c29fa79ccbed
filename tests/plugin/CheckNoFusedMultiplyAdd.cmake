# Fails when the disassembly of any of MODULES (a list) holds a fused multiply-add (vfmadd,
# vfmsub, vfnmadd, vfnmsub, in any form): a fused product rounds once where the plain loop
# rounds twice, and the samples would no longer be the plain loop's. The AVX2 and AVX-512
# kernels are where the compiler could use them (AVX-512F has them of its own);
# -ffp-contract=off forbids fusing. Each module must also hold 256- and 512-bit
# multiplications, or the check looked at the wrong code.
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${module}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${module}")
  endif()
  string(REGEX MATCHALL "[ \t]v?fn?m(add|sub)[0-9a-z]*[ \t]" fused "${listing}")
  if(fused)
    list(LENGTH fused count)
    message(FATAL_ERROR "${module} holds ${count} fused multiply-add instructions")
  endif()
  foreach(register ymm zmm)
    string(REGEX MATCHALL "[ \t]vmulpd[ \t]+[^\n]*%${register}" wide "${listing}")
    list(LENGTH wide count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${module} holds no multiplication on ${register}: the check looked at the wrong code")
    endif()
    message(STATUS "${module}: no fused multiply-add; ${count} multiplications on ${register}")
  endforeach()
endforeach()
