import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// One screen: its navigation bar, its view, and the base screen's overlays.
Item {
    id: frame
    required property EVBaseViewController controller
    property bool canGoBack: false
    signal back()

    Image {
        id: bar
        width: parent.width
        height: 44
        source: "image://skin/ImageBGNavbarKey"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: frame.controller.titleViewSource.toString() === ""
            text: frame.controller.title
            color: "white"
            font.pixelSize: 20
            font.bold: true
        }
        Image {
            visible: frame.canGoBack && frame.controller.leftButtonImage === ""
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            source: "image://skin/ImageNavbarBackButtonKey"
            MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: frame.back() }
        }
        Image {
            visible: frame.controller.leftButtonImage !== ""
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            source: visible ? "image://skin/" + frame.controller.leftButtonImage : ""
            MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: frame.controller.triggerLeftButton() }
        }
        Loader {
            anchors.fill: parent
            active: frame.controller.titleViewSource.toString() !== ""
            Component.onCompleted: if (active) setSource(frame.controller.titleViewSource, { controller: frame.controller })
        }
        Button {
            objectName: "rightBarButton"
            visible: frame.controller.rightButtonTitle !== "" || frame.controller.rightButtonImage !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // As wide as its title or picture: the style's minimum would reach over the title view.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            flat: true
            // A title reads white on the bar, greyed while the button is off.
            palette.windowText: "white"
            palette.buttonText: "white"
            palette.disabled.windowText: Qt.rgba(1, 1, 1, 0.5)
            palette.disabled.buttonText: Qt.rgba(1, 1, 1, 0.5)
            font.bold: true
            font.pixelSize: 15
            text: frame.controller.rightButtonTitle
            icon.source: frame.controller.rightButtonImage === "" ? "" : "image://skin/" + frame.controller.rightButtonImage
            icon.color: "transparent"
            enabled: frame.controller.rightButtonEnabled
            onClicked: frame.controller.triggerRightButton()
        }
    }
    Loader {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        // What a view draws past its top would cover the navigation bar.
        clip: true
        // The view gets its controller before its bindings run.
        Component.onCompleted: setSource(frame.controller.viewSource, { controller: frame.controller })
    }
    NoDataTip { controller: frame.controller }
    CountBanner { controller: frame.controller }
    Loader {
        anchors.fill: parent
        active: frame.controller.coverViewSource.toString() !== ""
        Component.onCompleted: if (active) setSource(frame.controller.coverViewSource, { controller: frame.controller })
    }
    LoadingOverlay { controller: frame.controller; anchors.fill: parent }
}
