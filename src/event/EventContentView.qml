import QtQuick
import QtWebEngine
import Velari.Event

// The description as HTML: as tall as its content, no script, no local files, nothing kept on
// disk. Only the page itself loads here; a link opens the in-app web screen.
Item {
    id: column
    required property EventController controller
    height: Math.max(1, controller.contentHeight)

    // The page is laid out for a wide screen and drawn scaled to fit the column. The scale is the
    // item's, not the page's zoom: a zoom arrives after the page's first layout, whose height would
    // then hold the view at three times the text's height or swing it between the two.
    WebEngineView {
        id: content
        objectName: "description"
        readonly property EventController controller: column.controller
        width: 980
        height: scale > 0 ? Math.max(1, controller.contentHeight / scale) : 1
        scale: column.width / width
        transformOrigin: Item.TopLeft
        backgroundColor: "transparent"
        profile: DescriptionProfile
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
        onContentsSizeChanged: controller.setContentHeight(contentsSize.height * scale)
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus)
                controller.setContentHeight(contentsSize.height * scale)
        }
        // The page loads once the view is on screen: a load started in a view that never shows
        // stays pending, and a view going with a load pending takes the process with it.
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
}
