/*
 * Applies the one-line, status 1 check to two video drivers: an unknown name fails in CSDL::Init,
 * dummy in CSDL::CreateRenderer.
 */
#include "tests/viewer/StartupFailure.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    FatalSdlError, StartupFailure,
    ::testing::Values(
        StartupFailureCase{"NoSuchVideoDriver", {"SDL_VIDEODRIVER=no-such-driver"}, "Error in CSDL::Init : "},
        StartupFailureCase{"NoAcceleratedRenderer", {"SDL_VIDEODRIVER=dummy"}, "Error in CSDL::CreateRenderer : "}),
    StartupFailureName);

} // namespace
