import QtQuick
import QtWebEngine
import Velari.Shell
import Velari.Web
import Velari.Account

// A web page filling the screen under its navigation bar. The screen decides what is loaded; the
// page keeps nothing on disk and cannot reach the device's files, permissions or other windows.
Rectangle {
    id: view
    required property WebViewController controller
    color: Theme.color("ColorGray_243_Key")

    WebEngineView {
        id: web
        objectName: "webView"
        anchors.fill: parent
        zoomFactor: view.controller.zoomFactor
        profile: WebEngineProfile {
            offTheRecord: true
            httpCacheType: WebEngineProfile.MemoryHttpCache
            persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        }
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.pluginsEnabled: false

        Component.onCompleted: if (view.controller.pageURL.toString() !== "") web.url = view.controller.pageURL
        Connections {
            target: view.controller
            function onLoadRequested(url) { web.url = url }
        }

        onNavigationRequested: (request) => {
            if (!view.controller.webViewNavigationRequested(request.url, request.isMainFrame,
                                                            request.navigationType))
                request.reject()
        }
        // A link or form meant for another window opens here, once the screen allows it.
        onNewWindowRequested: (request) => {
            if (view.controller.webViewNewWindowRequested(request.requestedUrl))
                web.url = request.requestedUrl
        }
        onLoadingChanged: (info) => {
            switch (info.status) {
            case WebEngineView.LoadStartedStatus:
                view.controller.webViewDidStartLoad()
                break
            case WebEngineView.LoadSucceededStatus:
                view.controller.webViewDidFinishLoad()
                web.runJavaScript("document.documentElement.scrollWidth",
                                  (width) => view.controller.webViewMeasuredPage(width, web.width))
                break
            default:
                view.controller.webViewDidFailLoad()
            }
        }
        onCertificateError: (error) => view.controller.webViewCertificateError(error, WebCertificates.chain(error))
        onTitleChanged: view.controller.webViewTitleChanged(title)
        onFileDialogRequested: (request) => {
            request.accepted = true
            request.dialogReject()
        }
        onFeaturePermissionRequested: (origin, feature) => web.grantFeaturePermission(origin, feature, false)
    }
}
