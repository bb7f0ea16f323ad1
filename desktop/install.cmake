# The menu entries, run by `cmake --install` (so with the prefix of the
# installation, which their paths name): the program in a terminal, through
# klasmata-start in the user's folder for results; when a page was given
# (KLASMATA_PAGE), the page in the browser; the icon and the AppStream
# metainfo, which names the page's entry only when it is installed.
# Given: KLASMATA_DESKTOP (this folder), KLASMATA_OUT (a folder of the build),
# KLASMATA_PAGE (a built page, or empty), and the install folders BINDIR,
# LIBEXECDIR and DATADIR, relative to the prefix.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(KLASMATA_PROGRAM "${prefix}/${BINDIR}/klasmata")
set(KLASMATA_LAUNCHER "${prefix}/${LIBEXECDIR}/klasmata/klasmata-start")
set(KLASMATA_PAGE_PATH "${prefix}/${DATADIR}/klasmata/klasmata.html")
set(KLASMATA_PAGE_LAUNCHABLE "")
if(KLASMATA_PAGE)
  set(KLASMATA_PAGE_LAUNCHABLE
      "  <launchable type=\"desktop-id\">org.example.klasmata.page.desktop</launchable>\n")
endif()
configure_file(${KLASMATA_DESKTOP}/klasmata-start.in ${KLASMATA_OUT}/klasmata-start @ONLY)
configure_file(${KLASMATA_DESKTOP}/klasmata.desktop.in ${KLASMATA_OUT}/org.example.klasmata.desktop @ONLY)
configure_file(${KLASMATA_DESKTOP}/org.example.klasmata.metainfo.xml.in
               ${KLASMATA_OUT}/org.example.klasmata.metainfo.xml @ONLY)
file(INSTALL ${KLASMATA_OUT}/klasmata-start DESTINATION "${prefix}/${LIBEXECDIR}/klasmata"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
file(INSTALL ${KLASMATA_OUT}/org.example.klasmata.desktop DESTINATION "${prefix}/${DATADIR}/applications")
file(INSTALL ${KLASMATA_DESKTOP}/klasmata.svg DESTINATION "${prefix}/${DATADIR}/icons/hicolor/scalable/apps")
file(INSTALL ${KLASMATA_OUT}/org.example.klasmata.metainfo.xml DESTINATION "${prefix}/${DATADIR}/metainfo")
if(KLASMATA_PAGE)
  configure_file(${KLASMATA_DESKTOP}/klasmata-page.desktop.in
                 ${KLASMATA_OUT}/org.example.klasmata.page.desktop @ONLY)
  file(INSTALL ${KLASMATA_OUT}/org.example.klasmata.page.desktop
       DESTINATION "${prefix}/${DATADIR}/applications")
  file(INSTALL ${KLASMATA_PAGE} DESTINATION "${prefix}/${DATADIR}/klasmata" RENAME klasmata.html)
endif()
