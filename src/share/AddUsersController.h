#pragma once

#include "api/VELHttpRequest.h"
#include "discovery/DataSource.h"
#include "discovery/ScrollViewControllerProtocol.h"
#include "sharing/SinaweiboApiRequest.h"
#include "shell/EVBaseViewController.h"
#include "shell/VELTableView.h"

#include <QRectF>
#include <QVariantList>

// Picks friends to mention: the accounts the user follows (on our microblog or on Weibo), narrowed
// as the user types, chosen by tapping rows; the chosen ones show as tokens at the top, where a
// backspace removes them. Confirming sends the whole choice back to the composer.
class AddUsersController : public EVBaseViewController,
                           public ScrollViewControllerProtocol,
                           public VELTableViewDelegate,
                           public SharingRequestDelegate
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pickers are made by the screen factory")
    Q_PROPERTY(VELTableView *listView READ table CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool noMatchVisible READ isNoMatchVisible NOTIFY listChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText CONSTANT)
    Q_PROPERTY(QVariantList tokens READ tokens NOTIFY tokensChanged)
    Q_PROPERTY(QRectF searchFieldFrame READ searchFieldFrame NOTIFY tokensChanged)
    Q_PROPERTY(qreal tokenContentHeight READ tokenContentHeight NOTIFY tokensChanged)
    Q_PROPERTY(qreal tokenAreaHeight READ tokenAreaHeight NOTIFY tokensChanged)
    Q_PROPERTY(bool screenHasFocus READ screenHasFocus NOTIFY focusChanged)

public:
    // Keeps a backspace in an empty field visible to the screen.
    static inline const QString kMarker = QStringLiteral("\u200B");
    static constexpr qreal kAreaWidth = 320;
    static constexpr qreal kLineHeight = 29;
    static constexpr qreal kGap = 5;
    static constexpr qreal kTokenHeight = 24;
    static constexpr qreal kFieldHeight = 20;
    static constexpr qreal kFieldMinimumWidth = 75;
    static constexpr qreal kGrowsUpTo = 63;
    static constexpr int kTokenFontPixels = 15;
    static constexpr int kSinaPageSize = 200;
    static inline const QString kNoMatch = QStringLiteral("没有匹配的");

    explicit AddUsersController(bool isAddVELFollowing, QObject *parent = nullptr);
    ~AddUsersController() override;

    bool isAddVELFollowing() const { return m_isAddVELFollowing; }
    QList<VELObjectPtr> allFollowingArray() const { return m_allFollowingArray; }
    QList<VELObjectPtr> matchedArray() const { return m_matchedArray; }
    QList<VELObjectPtr> choosedArray() const { return m_choosedArray; }

    VELTableView *table() { return &m_listView; }
    VELScrollView *listView() override { return &m_listView; }
    void loadData() override;
    void reloadData();
    void updateUI() override;

    QString searchText() const { return m_searchText; }
    // After a redraw with nobody to list.
    bool isNoMatchVisible() const { return m_noMatchVisible; }
    static QString noMatchText() { return kNoMatch; }
    void filterContentForSearchText(const QString &text);

    // The field: editing begins; the user changed the text; a backspace in a field that holds
    // only the marker (true: refused, the screen took it); the return key.
    Q_INVOKABLE void beginEditing();
    Q_INVOKABLE void searchTextEdited(const QString &text);
    Q_INVOKABLE bool backspaceOnMarker();
    Q_INVOKABLE void returnPressed();

    // The tokens: {title, x, y, width, selected} for each chosen account, in order.
    QVariantList tokens() const { return m_tokens; }
    QRectF searchFieldFrame() const { return m_searchFieldFrame; }
    qreal tokenContentHeight() const { return m_tokenContentHeight; }
    qreal tokenAreaHeight() const { return m_tokenAreaHeight; }
    int selectedToken() const { return m_selectedToken; }
    Q_INVOKABLE void tapToken(int index);
    // A backspace the screen itself received: removes the selected token.
    Q_INVOKABLE void deleteBackward();
    bool screenHasFocus() const { return m_screenHasFocus; }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void navigatationDidBack();

    qreal heightForRow(VELTableView *, int) override;
    void prepareCell(VELTableView *table, int row, QObject *cell) override;
    void didSelectRow(VELTableView *table, int row) override;
    void scrollViewWillBeginDragging(VELScrollView *view) override;

    void sharingRequestDidFinish(SharingRequest *request) override;
    void sharingRequestDidFailWithError(SharingRequest *request, const VELError &error) override;

signals:
    void searchTextChanged();
    void listChanged();
    void tokensChanged();
    void focusChanged();
    // The view: the keyboard goes; the field takes it back; the tokens scroll to their end.
    void keyboardDismissRequested();
    void searchFieldFocusRequested();
    void tokensScrollToBottomRequested();

protected:
    void viewDidLoad() override;

private:
    void loadVelariFollowing();
    void loadVelariFollowingFromCache();
    void loadSinaFollowingWithIndex(qint64 cursor);
    void loadSinaFollowingFromCache();
    void setLists(const QList<VELObjectPtr> &records);
    void returnInitialMatchArray();
    void setSearchText(const QString &text);
    void toggleChoosed(const VELObjectPtr &account);
    bool isChoosed(const VELObjectPtr &account) const;
    void updateChoosedPersonView();
    void setScreenHasFocus(bool has);

    const bool m_isAddVELFollowing;
    QList<VELObjectPtr> m_allFollowingArray;
    QList<VELObjectPtr> m_matchedArray;
    QList<VELObjectPtr> m_choosedArray;
    VELTableView m_listView;
    DataSource m_matchedRows{ this };
    QString m_searchText = kMarker;
    QVariantList m_tokens;
    QRectF m_searchFieldFrame;
    qreal m_tokenContentHeight = kLineHeight + kGap;
    qreal m_tokenAreaHeight = kLineHeight + kGap;
    int m_selectedToken = -1;
    bool m_canFirstResponder = false;
    bool m_screenHasFocus = false;
    VELHttpRequest::Ptr m_request;
    std::unique_ptr<SinaweiboApiRequest> m_sinaRequest;
    qint64 m_requestedCursor = 0;
    bool m_noMatchVisible = false;
};
