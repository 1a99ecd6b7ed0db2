#pragma once

#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"

// A short feedback text posted to the service's microblog, behind a prefix that says which
// version on which system and device wrote it.
class FeedbackController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QString prefix READ prefix CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool counterVisible READ counterVisible NOTIFY textChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY textChanged)
    Q_PROPERTY(bool overLimit READ isOverLimit NOTIFY textChanged)

public:
    static constexpr int kMaxLength = 140;
    static constexpr int kCounterShownFrom = 100;
    static inline const QString kNotificationPostFeedbackKey
            = QStringLiteral("kNotificationPostFeedbackKey");

    // A display name for a hardware model identifier; an unknown one is given as it is.
    static QString deviceName(const QString &machine);
    // "#LunaroiPhone版吐槽# v<version>/iOS<system version>/<device>：".
    static QString prefixFor(const QString &version, const QString &systemVersion,
                             const QString &machine);

    explicit FeedbackController(QObject *parent = nullptr);
    ~FeedbackController() override;

    QString prefix() const { return m_prefix; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    // Prefix and text, in characters.
    int length() const;
    bool counterVisible() const { return length() >= kCounterShownFrom; }
    QString counterText() const { return QString::number(kMaxLength - length()); }
    bool isOverLimit() const { return length() > kMaxLength; }
    // Something written, within the limit.
    bool canPost() const { return !m_text.trimmed().isEmpty() && !isOverLimit(); }
    // The status as it is sent: cut to one character under the limit.
    QString statusText() const;
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    Q_INVOKABLE void post();

signals:
    void textChanged();

protected:
    void viewDidLoad() override;

private:
    void posted(VELHttpRequest &reply);

    QString m_prefix;
    QString m_text;
    VELHttpRequest::Ptr m_request;
};
