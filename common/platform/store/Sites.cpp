/*
 * Builds the table of web sites from built-in defaults. Each entry is replaced by the trimmed,
 * non-blank value of the same key in the [Sites] section of the sites file, when that file is read
 * whole. Trailing slashes are then stripped from the base addresses. A game domain left empty is
 * derived from the game address's host by the Public Suffix List. current() builds the table once
 * per process, on first use.
 */
#include "common/platform/store/Sites.h"

#include "common/basic/ResourcePath.h"
#include "common/platform/store/IniDocument.h"
#include "common/platform/store/RegularFile.h"

#include <QHostAddress>
#include <QUrl>

#include <libpsl.h>

namespace platform {
namespace {

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

} // namespace

Sites Sites::load()
{
    Sites sites {QStringLiteral("http://play.emberhold.net"), QString(),
                 QStringLiteral("http://community.emberhold.net"), QStringLiteral("http://www.topgamevotes.net"),
                 QStringLiteral("http://www.google.com/search?q=")};
    QString path = qEnvironmentVariable("TARVEL_SITES");
    if (path.isEmpty())
        path = basic::ResourcePath(QStringLiteral("sites.ini"));
    // A missing or refused file, or one larger than 1024 * 1024 - 1 bytes, leaves every default in
    // place without a message.
    if (const RegularFileContent content = ReadRegularFile(path, 1024 * 1024 - 1);
        content.status == RegularFileContent::Read) {
        const IniDocument doc = IniDocument::parse(content.bytes);
        const auto read = [&doc](const char *key, QString &into) {
            if (const auto value = doc.value(QStringLiteral("Sites"), QLatin1String(key));
                value && !value->trimmed().isEmpty())
                into = value->trimmed();
        };
        read("Game", sites.game);
        read("GameDomain", sites.gameDomain);
        read("Community", sites.community);
        read("Vote", sites.vote);
        read("Search", sites.search);
    }
    // search is not stripped: a query is appended directly to it.
    sites.game = withoutTrailingSlash(sites.game);
    sites.community = withoutTrailingSlash(sites.community);
    sites.vote = withoutTrailingSlash(sites.vote);
    // A GameDomain given in the file is kept as it is and is not checked against the game host.
    if (sites.gameDomain.isEmpty())
        sites.gameDomain = RegisteredDomain(QUrl(sites.game).host());
    return sites;
}

const Sites &Sites::current()
{
    // A function-local static: built on the first call, with the language guaranteeing a single
    // initialisation across threads.
    static const Sites sites = load();
    return sites;
}

QString RegisteredDomain(const QString &host)
{
    // An IPv4 or IPv6 literal parses to a known protocol and is returned unchanged.
    if (QHostAddress(host).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol)
        return host;
    // The newest list on the machine (Debian's publicsuffix), else the one built into libpsl; kept
    // for the program's life.
    static const psl_ctx_t *const list = [] {
        const psl_ctx_t *latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    // Looked up in lower case, so a domain that is found comes back in lower case.
    const QByteArray name = host.toLower().toUtf8();
    // A public suffix itself ("co.uk") or a name without one ("localhost") has no registrable
    // domain: it stands for itself.
    const char *domain = list ? psl_registrable_domain(list, name.constData()) : nullptr;
    // With no list loaded, or no registrable domain, the host is returned as it was given, in its
    // own letter case.
    return domain ? QString::fromUtf8(domain) : host;
}

} // namespace platform
