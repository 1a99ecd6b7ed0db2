import QtQuick
import QtWebEngine
import Velari.Event

// The description as HTML: as tall as its content, no script, no local files, nothing kept on
// disk. Only the page itself loads here; a link opens the in-app web screen.
WebEngineView {
    id: content
    objectName: "description"
    required property EventController controller
    height: Math.max(1, controller.contentHeight)
    // The page is laid out for a wide screen and scaled to fit the column.
    zoomFactor: width / 980
    backgroundColor: "transparent"
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    settings.javascriptEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localStorageEnabled: false
    settings.pluginsEnabled: false
    settings.showScrollBars: false
    settings.focusOnNavigationEnabled: false

    onNavigationRequested: request => {
        if (!controller.shouldStartLoad(request.url,
                                        request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation,
                                        request.isMainFrame))
            request.reject()
    }
    // Links that ask for a window of their own open in the web screen like any other.
    onNewWindowRequested: request => controller.shouldStartLoad(request.requestedUrl, request.userInitiated, true)
    onContentsSizeChanged: controller.setContentHeight(contentsSize.height)
    onLoadingChanged: info => {
        if (info.status === WebEngineView.LoadSucceededStatus)
            controller.setContentHeight(contentsSize.height)
    }
    // The page loads once the view is on screen: a load started in a view that never shows stays
    // pending, and a view going with a load pending takes the process with it.
    property bool started: false
    function start() {
        if (!started && visible) {
            started = true
            loadHtml(controller.contentHtml)
        }
    }
    onVisibleChanged: start()
    Component.onCompleted: start()
}
