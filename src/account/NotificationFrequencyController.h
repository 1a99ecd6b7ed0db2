#pragma once

#include "api/VELHttpRequest.h"
#include "shell/EVBaseViewController.h"

#include <QVariantList>

// When the service reminds the user of his events: read from the service on every visit, changed
// with one tap; the value lives in the settings.
class NotificationFrequencyController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY tableChanged)
    Q_PROPERTY(bool tableEnabled READ isTableEnabled NOTIFY tableEnabledChanged)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)

public:
    static constexpr qreal kRowHeight = 40;

    struct Choice
    {
        int type;
        const char *textKey;
    };
    // The rows in their order.
    static const QList<Choice> &choices();
    // The value as the screens treat it: never set (-1) counts as one day before.
    static int effectiveType(int stored);
    // The text of a stored value; an unknown one reads as no reminder.
    static QString textForType(int stored);

    explicit NotificationFrequencyController(QObject *parent = nullptr);
    ~NotificationFrequencyController() override;

    QVariantList rows() const;
    // The row carrying the check mark.
    int checkedRow() const;
    bool isTableEnabled() const { return !m_request; }
    QString helpText() const;
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    void loadData() override;
    Q_INVOKABLE void selectRow(int row);

signals:
    void tableChanged();
    void tableEnabledChanged();

protected:
    void viewDidLoad() override;

private:
    void setRequest(VELHttpRequest::Ptr request);
    void loaded(VELHttpRequest &reply);
    void changed(VELHttpRequest &reply);

    VELHttpRequest::Ptr m_request;
};
