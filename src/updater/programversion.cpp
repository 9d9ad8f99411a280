// Compiled into each program file (not into a library, so the linker keeps it): the marker the updater
// reads to learn the installed version. CMake passes VELMO_PROGRAM_VERSION ("6.0.0").
extern "C" {
__attribute__((used)) const char velmoVersionMarker[] = "@(#)VELMO-FILEVERSION:" VELMO_PROGRAM_VERSION;
}
