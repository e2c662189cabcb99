/*
 * Runs the Failure test on two driver names, one stopping the viewer in Init, the other in
 * CreateRenderer.
 */
#include "tests/Failure.h"

namespace {

INSTANTIATE_TEST_SUITE_P(
    FatalSdlError, Failure,
    ::testing::Values(
        FailureCase{"NoSuchVideoDriver", {"SDL_VIDEODRIVER=no-such-driver"}, "Error in CSDL::Init : "},
        FailureCase{"NoAcceleratedRenderer", {"SDL_VIDEODRIVER=dummy"}, "Error in CSDL::CreateRenderer : "}),
    FailureName);

} // namespace
