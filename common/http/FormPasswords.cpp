#include "common/http/FormPasswords.h"

#include "common/http/HttpRequest.h"

namespace http {

bool IsPasswordField(QByteArrayView decodedName)
{
    return decodedName == QByteArrayView("password") || decodedName == QByteArrayView("AccountPassword");
}

QByteArray MaskFormPasswords(QByteArrayView formData)
{
    QByteArray masked;
    masked.reserve(formData.size());
    qsizetype position = 0;
    while (position <= formData.size()) {
        qsizetype end = formData.indexOf('&', position);
        if (end < 0)
            end = formData.size();
        const QByteArrayView pair = formData.sliced(position, end - position);
        const qsizetype eq = pair.indexOf('=');
        if (eq >= 0 && IsPasswordField(FormUrlDecode(pair.first(eq)))) {
            masked += pair.first(eq + 1);
            masked += MaskedPassword;
        } else {
            masked += pair;
        }
        if (end < formData.size())
            masked += '&';
        position = end + 1;
    }
    return masked;
}

} // namespace http
