// The X11 desktop keeps the promises of every Desktop backend, against a
// real X server (Xvfb, started by xvfb-run) with test windows in processes
// of their own.
#include "../desktop_contract.h"
#include "x11_desktop_backend.h"

namespace quillock::platform {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(X11, DesktopContract, X11DesktopBackend);

}  // namespace
}  // namespace quillock::platform
