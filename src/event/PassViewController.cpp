/*
 * Builds the sheet for one pass: the constructor sets the title and buttons, the getters turn the
 * pass into values the QML view reads, and add or cancel end it through finish. The finished flag
 * is set before the signal goes out, so a second Add or Cancel from the view does nothing.
 */
#include "PassViewController.h"

#include "platform/LocalizedStrings.h"
#include "platform/PassLibrary.h"
#include "shell/EVControllerFactory.h"
#include "shell/QrCodeImageProvider.h"
#include "shell/TabBarController.h"
#include "theme/VELSkinKeys.h"

PassViewController::PassViewController(const PassPackage &pass, Mode mode, QObject *parent)
    : EVBaseViewController(QUrl(QStringLiteral("qrc:/Velari/Event/PassView.qml")), parent),
      m_pass(pass), m_mode(mode)
{
    setTitle(LocalizedStrings::text("lsPassTitle"));
    addLeftButtonWithImage(kImageNavbarCancelButtonKey, [this] { cancel(); });
    // Show mode gets no Add button, and add() also returns outside Add mode, so QML cannot keep a
    // held pass again.
    if (mode == Mode::Add)
        addRightButtonWithTitle(LocalizedStrings::text("lsPassAdd"), [this] { add(); });
}

QVariantList PassViewController::fields() const
{
    QVariantList list;
    for (const PassPackage::Field &field : m_pass.fields())
        list.append(QVariantMap{ { QStringLiteral("label"), field.label },
                                 { QStringLiteral("value"), field.value } });
    return list;
}

QString PassViewController::qrCodeSource() const
{
    return QrCodeImageProvider::source(m_pass.barcodeMessage());
}

void PassViewController::add()
{
    if (m_finished || m_mode != Mode::Add)
        return;
    if (!PassLibrary::sharedInstance().addPass(m_pass)) {
        showErrorWithStatus(LocalizedStrings::text("lsPassAddFailed"));
        return;
    }
    finish(true);
}

void PassViewController::cancel()
{
    if (!m_finished)
        finish(false);
}

void PassViewController::finish(bool added)
{
    m_finished = true;
    emit finished(added);
    TabBarController *tabs = EVControllerFactory::sharedInstance().tabBarController();
    NavigationController *modal = tabs ? tabs->modalController() : nullptr;
    // Closes the modal stack only when this sheet is its root; pushed on some other stack, it
    // stays for its owner to remove.
    if (modal && modal->rootController() == this)
        tabs->dismissModal();
}
