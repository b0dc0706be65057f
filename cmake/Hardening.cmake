# Debian's hardening flags (dpkg-buildflags with hardening=+all), so that the optimised builds, the
# ones a bundle and its package are made from, are built as Debian builds its own packages: the
# stack protector for functions with arrays or addresses taken, the checked forms of the C
# library's string and memory functions, probes of a stack that grows by large steps, the CPU's
# control-flow protection where it has one, a read-only relocation table filled at start-up, and
# a position-independent executable. _FORTIFY_SOURCE needs the optimiser, so Debug builds go
# without; the sanitizers and the fuzzers bring checks of their own and go without as well.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES C CXX)

if(MV_HARDEN AND NOT MV_SANITIZE AND NOT MV_FUZZ)
  set(mv_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(mv_hardening_compile -fstack-protector-strong -Wformat -Werror=format-security
                           -Wdate-time -D_FORTIFY_SOURCE=2)
  # Both depend on the target: the stack-clash probes and, on x86, CET's control-flow protection
  # (on arm64 Debian asks for branch protection instead).
  foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "MV_HAS${flag}" var)
    check_cxx_compiler_flag(${flag} ${var})
    if(${var})
      list(APPEND mv_hardening_compile ${flag})
    endif()
  endforeach()
  add_compile_options("$<${mv_optimised}:${mv_hardening_compile}>")
  add_link_options("$<${mv_optimised}:-Wl,-z,relro;-Wl,-z,now>")
endif()

# Debian builds its packages with -g and strips them at install, keeping the symbols in the
# -dbgsym package: Release and MinSizeRel builds, which CMake makes without -g, get it too, so
# the bundle's debug package holds what its name says. -g changes no generated code.
add_compile_options("$<$<CONFIG:Release,MinSizeRel>:-g>")
