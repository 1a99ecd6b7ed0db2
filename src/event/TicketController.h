#pragma once

#include "PassViewController.h"

#include "api/VELHttpRequest.h"
#include "api/VELTicket.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELAlert.h"

#include <QPointer>
#include <QVariantList>

// One ticket order as a fixed table: kind and number, scene, price, phone, code; the passes
// wallet row (add the ticket's pass, or open it once held); the event's title, time and address.
class TicketController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by the screen factory")
    Q_PROPERTY(QVariantList sections READ sections NOTIFY tableChanged)

public:
    static inline const QString kPassTypeIdentifier = QStringLiteral(VELARI_PASS_TYPE_IDENTIFIER);
    static constexpr qreal kRowHeight = 38;
    enum Section { OrderSection, WalletSection, EventSection };

    // A row of the table as the view draws it.
    struct Row
    {
        QString caption = {};
        QString value = {};
        QString colorKey = {};
        bool selectable = false;
        bool disclosure = false;
        bool centred = false;
    };

    explicit TicketController(QObject *parent = nullptr);
    ~TicketController() override;

    VELTicketPtr ticket() const { return contextRecord<VELTicket>(kContextTicketKey); }
    bool passbookEnable() const { return m_passbookEnable; }
    bool passbookAdded() const { return m_passbookAdded; }
    QList<QList<Row>> table() const;
    QVariantList sections() const;
    VELAlert *passbookSheet() const { return m_passbookSheet; }
    PassViewController *passView() const { return m_passView; }
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    // "MM-dd 周X HH:mm", with the year in front for a scene in another year than this one.
    static QString ticketTimeOfDateTime(const QDateTime &dateTime);

    void updateUI() override;
    void addToPassbook();
    Q_INVOKABLE void selectRow(int section, int row);

signals:
    void tableChanged();

protected:
    void viewDidLoad() override;

private:
    void passReplied(VELHttpRequest &request);
    void presentPass(PassViewController *sheet);
    void openPassbook();

    bool m_passbookEnable = false;
    bool m_passbookAdded = false;
    VELHttpRequest::Ptr m_request;
    QPointer<VELAlert> m_passbookSheet;
    QPointer<PassViewController> m_passView;
};
