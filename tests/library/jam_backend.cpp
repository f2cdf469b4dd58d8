// A SANE backend for the end-to-end scan check: one device, "cvdjam:0",
// whose transfer is jammed for good. It starts a scan, but a read never
// returns and neither does the cancel that should end it, as a device whose
// backend deadlocks in its reader thread. With CVD_JAM_NO_LIST in its
// environment its device search never returns either, as a backend waiting
// on a USB device in a bad state. SANE's dll backend loads it as "cvdjam"
// from LD_LIBRARY_PATH (libsane-cvdjam.so.1).
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstdlib>

#include <unistd.h>

namespace {

SANE_Device g_device = {"cvdjam:0", "Calloverdyne", "jammed feeder", "virtual device"};
const SANE_Device* g_devices[] = {&g_device, nullptr};
int g_handle = 0;

SANE_Option_Descriptor g_count = {
    "", SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT, SANE_UNIT_NONE, sizeof(SANE_Word),
    SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {nullptr}};

[[noreturn]] void never()
{
    for (;;)
        sleep(1000);
}

} // namespace

extern "C" {

SANE_Status sane_cvdjam_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(1, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_cvdjam_exit() {}

SANE_Status sane_cvdjam_get_devices(const SANE_Device*** list, SANE_Bool)
{
    if (std::getenv("CVD_JAM_NO_LIST"))
        never();
    *list = g_devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_cvdjam_open(SANE_String_Const, SANE_Handle* handle)
{
    *handle = &g_handle;
    return SANE_STATUS_GOOD;
}

void sane_cvdjam_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_cvdjam_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &g_count : nullptr;
}

SANE_Status sane_cvdjam_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    if (info)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_cvdjam_get_parameters(SANE_Handle, SANE_Parameters* p)
{
    p->format = SANE_FRAME_GRAY;
    p->last_frame = SANE_TRUE;
    p->bytes_per_line = 16;
    p->pixels_per_line = 16;
    p->lines = 16;
    p->depth = 8;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_cvdjam_start(SANE_Handle) { return SANE_STATUS_GOOD; }

SANE_Status sane_cvdjam_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) { never(); }

void sane_cvdjam_cancel(SANE_Handle) { never(); }

SANE_Status sane_cvdjam_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }

SANE_Status sane_cvdjam_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }

} // extern "C"
