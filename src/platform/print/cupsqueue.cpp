// The print system's answers (cupsqueue.h), through the CUPS library loaded
// at run time: the program needs neither its headers to build nor the
// library to run (with no CUPS there is no queue, and PDF output asks
// nothing).
#include "platform/print/cupsqueue.h"

#include <QByteArray>
#include <QUrl>

#include <dlfcn.h>

namespace cupsqueue {

namespace {

// The few calls of the CUPS library used here, as its stable interface
// declares them (enumerations are ints, the library's structures opaque).
struct CUPSLIB {
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    using NewRequest = void* (*)(int op);
    using AddString = void* (*)(void* ipp, int group, int valueTag, const char* name, const char* language,
                                const char* value);
    using AddStrings = void* (*)(void* ipp, int group, int valueTag, const char* name, int count,
                                 const char* language, const char* const* values);
    using DoRequest = void* (*)(void* http, void* request, const char* resource);
    using FindAttribute = void* (*)(void* ipp, const char* name, int valueTag);
    using GetBoolean = int (*)(void* attribute, int element);
    using GetString = const char* (*)(void* attribute, int element, const char** language);
    using Delete = void (*)(void* ipp);

    LastError lastError = nullptr;
    LastErrorString lastErrorString = nullptr;
    NewRequest newRequest = nullptr;
    AddString addString = nullptr;
    AddStrings addStrings = nullptr;
    DoRequest doRequest = nullptr;
    FindAttribute findAttribute = nullptr;
    GetBoolean getBoolean = nullptr;
    GetString getString = nullptr;
    Delete deleteIpp = nullptr;
    bool ok = false;

    CUPSLIB()
    {
        // Stays loaded for the life of the process, as Qt's CUPS support
        // keeps it.
        void* lib = dlopen("libcups.so.2", RTLD_LAZY);
        if (!lib)
            return;
        resolve(lib, "cupsLastError", lastError);
        resolve(lib, "cupsLastErrorString", lastErrorString);
        resolve(lib, "ippNewRequest", newRequest);
        resolve(lib, "ippAddString", addString);
        resolve(lib, "ippAddStrings", addStrings);
        resolve(lib, "cupsDoRequest", doRequest);
        resolve(lib, "ippFindAttribute", findAttribute);
        resolve(lib, "ippGetBoolean", getBoolean);
        resolve(lib, "ippGetString", getString);
        resolve(lib, "ippDelete", deleteIpp);
        ok = lastError && lastErrorString && newRequest && addString && addStrings && doRequest && findAttribute
             && getBoolean && getString && deleteIpp;
    }

    template <class F>
    static void resolve(void* lib, const char* name, F& f)
    {
        f = reinterpret_cast<F>(dlsym(lib, name));
    }
};

const CUPSLIB& cups()
{
    static const CUPSLIB lib;
    return lib;
}

// IPP's numbers for the one request made here.
constexpr int OP_GET_PRINTER_ATTRIBUTES = 0x000B;
constexpr int TAG_OPERATION = 0x01;
constexpr int TAG_ZERO = 0x00;               // any value type
constexpr int TAG_BOOLEAN = 0x22;
constexpr int TAG_KEYWORD = 0x44;
constexpr int TAG_URI = 0x45;

}  // namespace

bool AVAILABLE() { return cups().ok; }

STATUS LASTSTATUS()
{
    STATUS s;
    if (!cups().ok)
        return s;
    s.CODE = cups().lastError();
    const char* text = cups().lastErrorString();
    s.TEXT = text ? QString::fromUtf8(text) : QString();
    return s;
}

QUEUESTATE ASK(const QString& queue)
{
    QUEUESTATE state;
    const CUPSLIB& c = cups();
    if (!c.ok || queue.isEmpty())
        return state;
    void* request = c.newRequest(OP_GET_PRINTER_ATTRIBUTES);
    if (!request)
        return state;
    // The scheduler finds the queue by the path of the address; the host is
    // its own.
    const QByteArray uri = "ipp://localhost/printers/" + QUrl::toPercentEncoding(queue);
    c.addString(request, TAG_OPERATION, TAG_URI, "printer-uri", nullptr, uri.constData());
    const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    c.addStrings(request, TAG_OPERATION, TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    void* response = c.doRequest(nullptr, request, "/");   // takes the request
    if (!response)
        return state;
    if (LASTSTATUS().OK()) {
        if (void* accepting = c.findAttribute(response, "printer-is-accepting-jobs", TAG_BOOLEAN)) {
            state.ANSWERED = true;
            state.ACCEPTING = c.getBoolean(accepting, 0) != 0;
        }
        if (void* message = c.findAttribute(response, "printer-state-message", TAG_ZERO)) {
            const char* text = c.getString(message, 0, nullptr);
            state.MESSAGE = text ? QString::fromUtf8(text).trimmed() : QString();
        }
    }
    c.deleteIpp(response);
    return state;
}

QString NotAcceptingReason(const QString& message)
{
    const QString m = message.trimmed();
    return m.isEmpty() ? QStringLiteral("not accepting jobs") : QStringLiteral("not accepting jobs (%1)").arg(m);
}

QString RefusalReason(const QString& text)
{
    QString t = text.trimmed();
    while (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t.isEmpty() ? QStringLiteral("the print system gave no reason") : t;
}

}  // namespace cupsqueue
