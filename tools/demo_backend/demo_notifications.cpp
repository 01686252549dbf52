// Broadcast notifications: the demo has no ordering app to reach, so each
// broadcast is printed with its time, title and text, where the person
// running the demo sees it arrive, and kept in the store.

#include "demo_backend.h"

#include <QDateTime>
#include <QTextStream>

namespace demo {

namespace {

QString textField(const Json& body, const char* key)
{
    const Json value = body.is_object() ? body.value(key, Json()) : Json();
    if (!value.is_string())
        return {};
    return QString::fromStdString(value.get<std::string>()).trimmed();
}

} // namespace

void DemoBackend::installNotificationRoutes()
{
    addRoute(QHttpServerRequest::Method::Post, QStringLiteral("/api/v1/admin/notifications/broadcast"), true,
             [this](RequestContext& c) {
                 const QString text = textField(c.body, "text");
                 if (text.isEmpty())
                     return Reply{400, Json{{"message", "A broadcast needs a text."}}};
                 const QString title = textField(c.body, "title");
                 m_store.broadcasts.push_back(Json{{"title", title.toStdString()}, {"text", text.toStdString()}});
                 QTextStream out(stdout);
                 out << "Broadcast at " << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
                 if (!title.isEmpty())
                     out << " \"" << title << "\"";
                 out << ": " << text << Qt::endl;
                 return Reply{204, {}, true};
             });
}

} // namespace demo
