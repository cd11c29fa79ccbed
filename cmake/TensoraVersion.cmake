# The one version number, project(VERSION), and what is made from it: the header that the
# plug-in and the tools read, and the vendor version hosts see.
#
# Hosts read the vendor version as one integer: major * 1000 + minor * 100 + patch, so 1.0.0
# is 1000 and 1.2.3 is 1203. The mapping is unambiguous only for minor 0..9 and patch 0..99.
if(PROJECT_VERSION_MINOR GREATER 9 OR PROJECT_VERSION_PATCH GREATER 99)
  message(FATAL_ERROR "Version ${PROJECT_VERSION}: the vendor version (major*1000 + minor*100 + patch) "
                      "needs a minor number below 10 and a patch number below 100")
endif()
math(EXPR TENSORA_VENDOR_VERSION
     "${PROJECT_VERSION_MAJOR} * 1000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/TensoraVersion.h.in ${PROJECT_BINARY_DIR}/generated/TensoraVersion.h @ONLY)
add_library(tensora_version INTERFACE)
target_include_directories(tensora_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
