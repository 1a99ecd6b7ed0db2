#pragma once

#include "ShareComposerController.h"

#include "api/VELHttpRequest.h"

// Shares an event on the service's microblog: a status with the text and the mentioned friends,
// the event's page as its action and a card with its picture.
class SharePostController : public ShareComposerController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Composers are made by the screen factory")
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString descText READ descText CONSTANT)

public:
    explicit SharePostController(QObject *parent = nullptr);
    ~SharePostController() override;

    QString titleText() const;
    // Start, place and participants, in one text.
    QString descText() const;

    void post() override;
    VELHttpRequest::Ptr currentRequest() const { return m_request; }

    // The form body of the status: text, the event's action and its card, each field encoded
    // once.
    static QString postBody(const VELEvent &event, const QString &statusText,
                            const QString &description);

protected:
    bool isCounterHidden(int length) const override { return length < 100; }
    bool isPostingAllowed(int length) const override { return length <= kMaxLength; }
    EVBaseViewController *makeFriendPicker() const override;
    void cancelPosting() override;
    void viewDidLoad() override;

private:
    void replied(VELHttpRequest &request);

    VELHttpRequest::Ptr m_request;
};
