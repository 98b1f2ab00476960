# find_package(cgmfilter CONFIG) gives
#   cgmfilter::filter  libcgmfilter.so, the filter (fltInfo, fltLoad, fltSave)
#   cgmfilter::kernel  libcgmkernel.so, the reference raster and vector kernels
# Both carry include/ so that a host writes #include <cgmfilter/cgmfilter.h>.
include(${CMAKE_CURRENT_LIST_DIR}/cgmfilterTargets.cmake)
