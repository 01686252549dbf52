/*
 * An HTTP/1.1 server on a loopback port that tests point a client at, with scripted answers and a
 * record of every request. Bytes gather per connection until processBuffer can parse a request
 * line, headers and a body (chunked or by Content-Length). The request is then recorded with a
 * rising serial, and dispatch picks the most recently added matching route, whose handler returns
 * a FakeResponse. answer writes that response, or cuts the connection. Each connection serves one
 * request at a time: busy and pending stay set until answer clears them and resumes with any
 * pipelined bytes. Answers can be delayed, held behind a gate, withheld, truncated or
 * close-delimited, and RequireToken routes accept only tokens still in the set that issueToken
 * fills.
 */
#include "support/fake_backend.h"

#include <QTimer>
#include <QUrl>

#include <memory>

namespace testsupport {

// ---- FakeRequest ----------------------------------------------------------------

std::optional<QByteArray> FakeRequest::header(const QByteArray& name) const
{
    // Names compare case-insensitively and the first match wins; headerCount exposes duplicates
    // that this lookup hides.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QList<QByteArray> FakeRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& entry : headers)
        names.append(entry.first);
    return names;
}

int FakeRequest::headerCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

QStringList FakeRequest::pathSegments() const
{
    QStringList segments;
    // The path starts with '/', so the split yields an empty first element, which the loop skips:
    // "/api/v1/orders" gives ["api","v1","orders"]. Decoding happens after splitting, so an
    // encoded slash stays inside its segment.
    const QList<QByteArray> raw = path.split('/');
    for (qsizetype i = 1; i < raw.size(); ++i)
        segments.append(QUrl::fromPercentEncoding(raw[i]));
    return segments;
}

std::optional<Json> FakeRequest::json() const
{
    return json::parse(body);
}

QString FakeRequest::bearerToken() const
{
    const auto value = header("Authorization");
    // The "Bearer " prefix is matched case-sensitively; mid(7) drops exactly those seven
    // characters.
    if (!value || !value->startsWith("Bearer "))
        return {};
    return QString::fromUtf8(value->mid(7));
}

const FakePart* FakeRequest::part(const QByteArray& name) const
{
    // Returns the first part with that name, as a pointer into parts that is valid while the
    // request lives.
    for (const FakePart& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// ---- FakeResponse -------------------------------------------------------------------

FakeResponse FakeResponse::status(int statusCode)
{
    FakeResponse r;
    r.statusCode = statusCode;
    return r;
}

FakeResponse FakeResponse::json(int statusCode, const Json& body)
{
    FakeResponse r;
    r.statusCode = statusCode;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    r.body = json::dumpUtf8(body);
    return r;
}

FakeResponse FakeResponse::text(int statusCode, const QByteArray& body, const QByteArray& contentType)
{
    FakeResponse r;
    r.statusCode = statusCode;
    if (!contentType.isEmpty())
        r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    r.body = body;
    return r;
}

FakeResponse FakeResponse::closeConnection()
{
    FakeResponse r;
    r.action = Action::CloseConnection;
    return r;
}

// The declared Content-Length is written as given, not checked against the body, and the
// connection closes after writing, so a larger declared length leaves the client with a short
// body.
FakeResponse FakeResponse::truncated(int statusCode, const QByteArray& body, qint64 declaredLength)
{
    FakeResponse r;
    r.statusCode = statusCode;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Length", QByteArray::number(declaredLength)));
    r.action = Action::RespondThenClose;
    return r;
}

FakeResponse FakeResponse::closeDelimited(int statusCode, const QByteArray& body, const QByteArray& contentType)
{
    FakeResponse r;
    r.statusCode = statusCode;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    // With no Content-Length and a closed connection, the end of the body is marked only by the
    // close.
    r.omitLength = true;
    r.action = Action::RespondThenClose;
    return r;
}

FakeResponse FakeResponse::hang()
{
    FakeResponse r;
    r.action = Action::Hang;
    return r;
}

// ---- Parsing helpers -------------------------------------------------------------------

namespace {

QList<QByteArray> splitPath(const QByteArray& path)
{
    // Only the leading empty segment is dropped; a trailing slash leaves an empty last segment, so
    // "/a/" does not match the pattern "/a".
    QList<QByteArray> segments = path.split('/');
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    return segments;
}

// "*" matches exactly one segment and "**" matches the rest, including nothing. Pattern
// ["api","*"] against ["api","x","y"] passes the loop but fails on the sizes, 2 against 3.
bool matches(const QList<QByteArray>& pattern, const QList<QByteArray>& segments)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "**")
            return true;
        if (i >= segments.size())
            return false;
        if (pattern[i] != "*" && pattern[i] != segments[i])
            return false;
    }
    return pattern.size() == segments.size();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Codes not listed still get a status line, with the generic phrase "Status".
    default: return "Status";
    }
}

std::optional<QByteArray> parameter(const QByteArray& headerValue, const QByteArray& name)
{
    for (const QByteArray& piece : headerValue.split(';')) {
        const QByteArray p = piece.trimmed();
        const qsizetype eq = p.indexOf('=');
        // Keys are lower-cased before comparing, so callers pass a lower-case name; pieces without
        // '=' (such as the media type itself) are skipped.
        if (eq <= 0 || p.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = p.mid(eq + 1).trimmed();
        // Only a value wrapped in a pair of quotes is unquoted; inner escapes are left as they
        // are.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

QList<FakePart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    QList<FakePart> parts;
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return parts;
    const auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty())
        return parts;
    // Each part begins after "--boundary" and ends at the CRLF before the next delimiter.
    const QByteArray delimiter = "--" + *boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the closing delimiter, which ends the parse.
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // If no further delimiter follows, the unfinished part is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray raw = body.mid(pos, next - pos);
        const qsizetype split = raw.indexOf("\r\n\r\n");
        FakePart part;
        const QByteArray head = split >= 0 ? raw.left(split) : QByteArray();
        // A part without a blank line after its head has no headers; all its bytes become the
        // part's content.
        part.bytes = split >= 0 ? raw.mid(split + 4) : raw;
        // Lines split on LF only; trimming removes the CR, so CRLF heads parse as well.
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = parameter(value, "name").value_or(QByteArray());
                part.fileName = parameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        parts.append(part);
        // Stepping past the CRLF leaves pos on the next delimiter, which the following indexOf
        // finds at once.
        pos = next + 2;
    }
    return parts;
}

// Decodes a chunked body; none while incomplete. `consumed` gets the length used.
std::optional<QByteArray> dechunk(const QByteArray& data, qsizetype& consumed)
{
    QByteArray out;
    qsizetype pos = 0;
    while (true) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The chunk size is hex, and any extension after ';' is ignored.
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        pos = lineEnd + 2;
        // For "5\r\nhello\r\n0\r\n\r\n": the 5-byte chunk ends at pos 10, the zero line moves pos
        // to 13, and consumed becomes 15, the whole input.
        if (size == 0) {
            const qsizetype end = data.indexOf("\r\n", pos);
            if (end < 0)
                return std::nullopt;
            consumed = end + 2;
            return out;
        }
        // Waits until the chunk data and its trailing two bytes have arrived; those two bytes are
        // skipped, not checked.
        if (data.size() < pos + size + 2)
            return std::nullopt;
        out.append(data.mid(pos, size));
        pos += size + 2;
    }
}

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// ---- FakeBackend --------------------------------------------------------------------------

FakeBackend::FakeBackend(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeBackend: cannot listen on 127.0.0.1");
}

FakeBackend::~FakeBackend()
{
    // Sockets are children of the server; silence them before members go.
    m_server.close();
    // Clearing the table first, then detaching and aborting each socket, keeps the disconnected
    // handlers from running into a half-destroyed backend.
    m_connections.clear();
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        socket->abort();
    }
}

quint16 FakeBackend::port() const
{
    return m_server.serverPort();
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// The port was free when probed, but nothing holds it afterwards.
quint16 FakeBackend::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeBackend::on(const QByteArray& method, const QByteArray& pathPattern, FakeHandler handler, Access access)
{
    // Routes only accumulate; dispatch searches from the end, so a later route overrides an
    // earlier one for the same request.
    m_routes.append({method, splitPath(pathPattern), std::move(handler), access});
}

void FakeBackend::on(const QByteArray& method, const QByteArray& pathPattern, FakeResponse response, Access access)
{
    on(method, pathPattern, [response](const FakeRequest&) { return response; }, access);
}

void FakeBackend::onSequence(const QByteArray& method, const QByteArray& pathPattern, QList<FakeResponse> responses,
                             Access access)
{
    // The shared queue outlives copies of the handler. Each call takes the head until one response
    // is left, which then repeats: [503, 200] answers 503, 200, 200, and so on. An empty list
    // answers 404.
    auto remaining = std::make_shared<QList<FakeResponse>>(std::move(responses));
    on(method, pathPattern,
       [remaining](const FakeRequest&) {
           if (remaining->isEmpty())
               return FakeResponse::status(404);
           if (remaining->size() == 1)
               return remaining->first();
           return remaining->takeFirst();
       },
       access);
}

void FakeBackend::clearRoutes()
{
    m_routes.clear();
}

QList<FakeRequest> FakeBackend::requestsTo(const QByteArray& method, const QByteArray& path) const
{
    QList<FakeRequest> out;
    for (const FakeRequest& r : m_requests) {
        // Method and path compare exactly; the query is not part of path.
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

QString FakeBackend::issueToken(const Json& claims)
{
    // The counter is shared with refresh tokens, so each token string is distinct. Validity is
    // membership in m_validTokens alone; the payload is never read back.
    Json payload = claims.is_object() ? claims : Json::object();
    payload["jti"] = ++m_serial;
    const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
    const QString token = QString::fromLatin1(header + '.' + base64Url(json::dumpUtf8(payload)) + '.'
                                              + base64Url("signature-" + QByteArray::number(m_serial)));
    m_validTokens.insert(token);
    return token;
}

void FakeBackend::expireToken(const QString& token)
{
    m_validTokens.remove(token);
}

void FakeBackend::expireAllTokens()
{
    m_validTokens.clear();
}

bool FakeBackend::isValidToken(const QString& token) const
{
    return m_validTokens.contains(token);
}

bool FakeBackend::authorized(const FakeRequest& request) const
{
    const QString token = request.bearerToken();
    return !token.isEmpty() && isValidToken(token);
}

FakeResponse FakeBackend::unauthorized()
{
    return FakeResponse::json(401, {{"message", "Unauthorized"}});
}

QString FakeBackend::issueRefreshToken()
{
    const QString token = QStringLiteral("refresh-%1").arg(++m_serial);
    m_validRefreshTokens.insert(token);
    return token;
}

void FakeBackend::installStaffAuth(const QString& identifier, const QString& password, const Json& claims,
                                   const Json& user)
{
    // Without a user object, the login reply carries a default tenant-owner user.
    const Json staff = user.is_object() ? user : Json{{"email", "staff@example.com"}, {"role", "TENANT_OWNER"}};
    // Each successful login or refresh issues a fresh access token and refresh token.
    auto pair = [this, claims, staff]() {
        Json reply = Json::object();
        reply["accessToken"] = issueToken(claims).toStdString();
        reply["refreshToken"] = issueRefreshToken().toStdString();
        reply["expiresIn"] = 3600;
        reply["user"] = staff;
        return FakeResponse::json(200, reply);
    };
    on("POST", "/api/v1/auth/staff/login", [identifier, password, pair](const FakeRequest& r) {
        const auto body = r.json();
        if (!body || json::stringAt(*body, "identifier") != identifier || json::stringAt(*body, "secret") != password)
            return FakeResponse::json(401, {{"message", "Invalid credentials"}});
        return pair();
    });
    on("POST", "/api/v1/auth/staff/refresh", [this, pair](const FakeRequest& r) {
        const auto body = r.json();
        const auto token = body ? json::stringAt(*body, "refreshToken") : std::nullopt;
        if (!token || !m_validRefreshTokens.contains(*token))
            return FakeResponse::json(401, {{"message", "Invalid refresh token"}});
        // The refresh token is single-use: it is removed before the new pair is issued, so a
        // replay gets 401.
        m_validRefreshTokens.remove(*token);
        return pair();
    });
    on("POST", "/api/v1/auth/staff/logout", [this](const FakeRequest& r) {
        const auto body = r.json();
        // Logout answers 204 whether or not the token was known.
        if (const auto token = body ? json::stringAt(*body, "refreshToken") : std::nullopt)
            m_validRefreshTokens.remove(*token);
        return FakeResponse::status(204);
    });
}

void FakeBackend::onNewConnection()
{
    // Drains every pending connection; each starts idle, with an empty buffer.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, Connection{socket, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The client closed the connection while its request waited for an answer.
            if (const auto it = m_connections.constFind(socket); it != m_connections.constEnd() && it->pending) {
                // Marks the request the client gave up on, for abortedRequests.
                if (FakeRequest* r = recorded(it->pending))
                    r->aborted = true;
            }
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeBackend::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer.append(socket->readAll());
    // While a request on this socket is unanswered, new bytes only accumulate; answer resumes
    // parsing.
    if (!it->busy)
        processBuffer(socket);
}

void FakeBackend::badRequest(QTcpSocket* socket)
{
    // The 400 is written, then the connection is closed and forgotten, so later bytes from it are
    // ignored.
    socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    socket->disconnectFromHost();
    m_connections.remove(socket);
}

void FakeBackend::processBuffer(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->busy)
        return;
    QByteArray& buffer = it->buffer;
    if (buffer.isEmpty())
        return;
    // A request line starts with an upper-case method; anything else (such as
    // a TLS hello) is refused at once.
    const char first = buffer.at(0);
    // An uppercase first byte is needed to proceed; an incomplete head just waits for more data.
    if (first < 'A' || first > 'Z') {
        badRequest(socket);
        return;
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // A request line must have exactly three tokens and an HTTP/1.x version.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        badRequest(socket);
        return;
    }
    FakeRequest request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    const qsizetype q = request.target.indexOf('?');
    request.path = q >= 0 ? request.target.left(q) : request.target;
    if (q >= 0)
        request.query = request.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Header lines keep their original case; lookups compare names case-insensitively.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    const QByteArray rest = buffer.mid(headEnd + 4);
    qsizetype consumed = 0;
    // Chunked encoding takes precedence over Content-Length; an incomplete body returns and waits
    // for more data.
    if (request.header("Transfer-Encoding").value_or(QByteArray()).toLower().contains("chunked")) {
        const auto body = dechunk(rest, consumed);
        if (!body)
            return;
        request.body = *body;
    } else {
        // A missing or non-numeric Content-Length counts as zero, giving an empty body.
        const qsizetype length = request.header("Content-Length").value_or("0").toLongLong();
        if (rest.size() < length)
            return;
        request.body = rest.left(length);
        consumed = length;
    }
    // Bytes past this request stay buffered for the next pipelined request.
    buffer = rest.mid(consumed);
    request.parts = parseMultipart(request.header("Content-Type").value_or(QByteArray()), request.body);

    // HTTP/1.1 default: the connection stays open unless the client sends "close".
    const bool keepAlive = request.header("Connection").value_or(QByteArray()).toLower() != "close";
    // Serials rise with each request, which lets recorded stop its backward search early.
    request.serial = ++m_requestSerial;
    m_requests.append(request);
    const FakeResponse response = dispatch(request);

    // The handler ran test code, so the connection entry is looked up again instead of reusing the
    // old iterator.
    it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Marked busy even for an immediate answer; answer clears it.
    it->busy = true;
    it->pending = request.serial;
    // A held request leaves the connection busy with no answer; only a client disconnect ends it,
    // marking it aborted.
    if (response.action == FakeResponse::Action::Hang) {
        if (FakeRequest* r = recorded(request.serial))
            r->held = true;
        return;
    }
    // The guard and the contains check cover a socket closed or forgotten while the answer waits.
    QPointer<QTcpSocket> guard = socket;
    FakeResponse later = response;
    later.gate.reset(); // the gate keeps what it holds: no copy of itself in there
    const auto answerLater = [this, guard, later, keepAlive] {
        if (guard && m_connections.contains(guard.data()))
            answer(guard.data(), later, keepAlive);
    };
    if (response.gate) {
        QPointer<FakeBackend> self = this;
        // The gate decides when the answer goes out; self guards against a backend destroyed
        // before release.
        response.gate->whenReleased([self, answerLater] {
            if (self)
                answerLater();
        });
        return;
    }
    if (response.delayMs <= 0) {
        answer(socket, response, keepAlive);
        return;
    }
    // With this as context, the timer is cancelled if the backend is destroyed first.
    QTimer::singleShot(response.delayMs, this, answerLater);
}

FakeResponse FakeBackend::dispatch(const FakeRequest& request)
{
    // When not answering, every request is recorded but its connection is closed without a reply.
    if (!m_answering)
        return FakeResponse::closeConnection();
    const QList<QByteArray> segments = splitPath(request.path);
    // The newest route wins; methods compare case-sensitively.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        const Route& route = m_routes[i];
        if (route.method != request.method || !matches(route.pattern, segments))
            continue;
        // The first matching route decides alone: an unauthorized request gets 401 and no older
        // route is tried.
        if (route.access == RequireToken && !authorized(request))
            return unauthorized();
        // A copy: the handler may change the route table.
        const FakeHandler handler = route.handler;
        return handler(request);
    }
    // Requests that no route matches get a JSON 404.
    return FakeResponse::json(404, {{"message", "Not found"}});
}

FakeRequest* FakeBackend::recorded(quint64 serial)
{
    // Searches backwards and stops at a smaller serial. The pointer goes into m_requests and is
    // used at once, before anything is appended.
    for (qsizetype i = m_requests.size() - 1; i >= 0; --i) {
        if (m_requests[i].serial == serial)
            return &m_requests[i];
        if (m_requests[i].serial < serial)
            break;
    }
    return nullptr;
}

QList<FakeRequest> FakeBackend::abortedRequests() const
{
    QList<FakeRequest> out;
    for (const FakeRequest& r : m_requests) {
        if (r.aborted)
            out.append(r);
    }
    return out;
}

void FakeBackend::answer(QTcpSocket* socket, const FakeResponse& response, bool keepAlive)
{
    if (const auto it = m_connections.find(socket); it != m_connections.end()) {
        // A request whose answer is a closed connection counts as cut rather than answered.
        if (FakeRequest* r = it->pending ? recorded(it->pending) : nullptr) {
            r->answered = response.action != FakeResponse::Action::CloseConnection;
            r->cut = !r->answered;
        }
        it->pending = 0;
    }
    // Close-after-writing responses force "Connection: close", even on a keep-alive request.
    if (response.action == FakeResponse::Action::RespondThenClose)
        keepAlive = false;
    // The connection closes with no bytes written.
    if (response.action == FakeResponse::Action::CloseConnection) {
        m_connections.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.statusCode) + ' ' + reasonPhrase(response.statusCode)
        + "\r\n";
    bool hasLength = false;
    // Handler headers are written verbatim, and a Content-Length among them suppresses the
    // computed one, which truncated relies on.
    for (const auto& [name, value] : response.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            hasLength = true;
        out += name + ": " + value + "\r\n";
    }
    if (!hasLength && !response.omitLength)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    socket->write(out);
    // After "Connection: close" the socket is closed and forgotten, so buffered pipelined bytes
    // are dropped.
    if (!keepAlive) {
        m_connections.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Freeing the connection and parsing again serves a pipelined request that arrived while this
    // one was pending.
    it->busy = false;
    processBuffer(socket);
}

} // namespace testsupport
