# Included by the install scripts: etudes_install_prefix(VAR) sets VAR to the
# prefix that this install is made to (cmake --install --prefix, or the
# configured one) as an absolute, normalised path: no "//", no "/./", no
# trailing slash, so that pkg-config can recognise the system's folders in
# the paths built on it.
function(etudes_install_prefix var)
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  cmake_path(NORMAL_PATH prefix)
  string(REGEX REPLACE "(.)/+$" "\\1" prefix "${prefix}")
  set(${var} "${prefix}" PARENT_SCOPE)
endfunction()
