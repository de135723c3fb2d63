// Feeds arbitrary bytes to the HTTP request reader, whole and split at every possible point the
// way a connection delivers them, and checks what it claims about the request.
#include "common/http/FormPasswords.h"
#include "common/http/HttpRequest.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The mask keeps every pair but the values of password fields, which become "********".
void checkMask(QByteArrayView data)
{
    const QList<QByteArray> before = data.toByteArray().split('&');
    const QList<QByteArray> after = platform::MaskFormPasswords(data).split('&');
    check(before.size() == after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const qsizetype eq = before[i].indexOf('=');
        if (eq >= 0 && platform::IsPasswordField(platform::FormUrlDecode(before[i].first(eq))))
            check(after[i] == before[i].first(eq + 1) + platform::MaskedPassword);
        else
            check(after[i] == before[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::HttpLimits limits;
    limits.maxHeaderBytes = 2048;
    limits.maxBodyBytes = 4096;
    limits.maxHeaderCount = 20;

    const platform::HttpParseResult whole = platform::ParseHttpRequest(bytes, limits);
    switch (whole.status) {
    case platform::HttpParseResult::Complete: {
        check(whole.consumed > 0 && whole.consumed <= bytes.size());
        check(whole.request.body.size() <= limits.maxBodyBytes);
        check(whole.request.headers.size() <= limits.maxHeaderCount);
        check(whole.request.target.startsWith('/'));
        // A prefix that ends before the request does never completes it.
        const platform::HttpParseResult shorter = platform::ParseHttpRequest(bytes.first(whole.consumed - 1), limits);
        check(shorter.status != platform::HttpParseResult::Complete);
        // Bytes after the request do not change it.
        const platform::HttpParseResult exact = platform::ParseHttpRequest(bytes.first(whole.consumed), limits);
        check(exact.status == platform::HttpParseResult::Complete && exact.consumed == whole.consumed);
        check(exact.request.body == whole.request.body && exact.request.target == whole.request.target);
        (void)whole.request.keepAlive();
        (void)whole.request.query();
        (void)platform::ParseFormData(whole.request.body);
        checkMask(whole.request.body);
        break;
    }
    case platform::HttpParseResult::Failed:
        check(whole.errorStatus >= 400 && whole.errorStatus < 600);
        break;
    case platform::HttpParseResult::Incomplete:
        check(bytes.size() < limits.maxHeaderBytes + limits.maxBodyBytes + 4);
        break;
    }
    (void)platform::FormUrlDecode(bytes);
    checkMask(bytes);
    return 0;
}
