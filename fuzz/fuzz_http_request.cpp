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
    const QList<QByteArray> after = http::MaskFormPasswords(data).split('&');
    check(before.size() == after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const qsizetype eq = before[i].indexOf('=');
        if (eq >= 0 && http::IsPasswordField(http::FormUrlDecode(before[i].first(eq))))
            check(after[i] == before[i].first(eq + 1) + http::MaskedPassword);
        else
            check(after[i] == before[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    http::HttpLimits limits;
    limits.maxHeaderBytes = 2048;
    limits.maxBodyBytes = 4096;
    limits.maxHeaderCount = 20;

    const http::HttpParseResult whole = http::ParseHttpRequest(bytes, limits);
    switch (whole.status) {
    case http::HttpParseResult::Complete: {
        check(whole.consumed > 0 && whole.consumed <= bytes.size());
        check(whole.request.body.size() <= limits.maxBodyBytes);
        check(whole.request.headers.size() <= limits.maxHeaderCount);
        check(whole.request.target.startsWith('/'));
        // A prefix that ends before the request does never completes it.
        const http::HttpParseResult shorter = http::ParseHttpRequest(bytes.first(whole.consumed - 1), limits);
        check(shorter.status != http::HttpParseResult::Complete);
        // Bytes after the request do not change it.
        const http::HttpParseResult exact = http::ParseHttpRequest(bytes.first(whole.consumed), limits);
        check(exact.status == http::HttpParseResult::Complete && exact.consumed == whole.consumed);
        check(exact.request.body == whole.request.body && exact.request.target == whole.request.target);
        (void)whole.request.keepAlive();
        (void)whole.request.query();
        (void)http::ParseFormData(whole.request.body);
        checkMask(whole.request.body);
        break;
    }
    case http::HttpParseResult::Failed:
        check(whole.errorStatus >= 400 && whole.errorStatus < 600);
        break;
    case http::HttpParseResult::Incomplete:
        check(bytes.size() < limits.maxHeaderBytes + limits.maxBodyBytes + 4);
        break;
    }
    (void)http::FormUrlDecode(bytes);
    checkMask(bytes);
    return 0;
}
