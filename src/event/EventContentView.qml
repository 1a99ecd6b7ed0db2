import QtQuick
import QtWebEngine
import Velari.Event
import Velari.Web

// The description as HTML: as tall as its content, no script, no local files, nothing kept on
// disk. Only the page itself loads here; a link opens the in-app web screen.
Item {
    id: column
    required property EventController controller
    height: Math.max(1, controller.contentHeight)

    WebEngineView {
        id: content
        objectName: "description"
        readonly property EventController controller: column.controller
        width: column.width
        height: Math.max(1, controller.contentHeight)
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
        onContentsSizeChanged: controller.setContentHeight(contentsSize.height)
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus)
                controller.setContentHeight(contentsSize.height)
        }
        // The page loads once the view is on screen: a load started in a view that never shows
        // stays pending, and a view going with a load pending takes the process with it.
        property bool started: false
        function start() {
            if (!started && visible && width > 0) {
                started = true
                loadHtml(controller.contentHtmlFittedTo(width))
            }
        }
        onVisibleChanged: start()
        onWidthChanged: start()
        Component.onCompleted: start()
    }
}
