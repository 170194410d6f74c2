// The per-user settings file that stands in for the registry: the values read at start-up and
// by every CSV import.
#include "FuzzHarness.h"
#include "core/CommonSettings.h"
#include "core/Settings.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

TQ_FUZZ_TARGET(data, size) {
    using namespace tq;
    fuzz::Session s(data, size);
    platform::setRegistryFile(s.put("registry.ini", s.input()));
    ReadRegistryStartValues();
    const Settings& st = cs().st;
    fuzz::Check(st.MDIBGMode == kTrue || st.MDIBGMode == kFalse, "MDIBGMode is not a flag");
    fuzz::Check(st.FormPic.size() <= platform::kProfileValueMax, "FormPic longer than a read returns");

    const int32_t before = st.MaximumLinesToRead;
    bool ok = false;
    const int32_t lines = ReadMaximumLinesToRead(ok);
    fuzz::Check(ok ? st.MaximumLinesToRead == lines : st.MaximumLinesToRead == before,
                "MaximumLinesToRead not as read");
}
