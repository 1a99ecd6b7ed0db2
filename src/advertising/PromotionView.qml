import QtQuick
import Velari.Advertising

// The promotion of another application: its square picture, the close button, the slogan button.
Rectangle {
    id: view
    required property VELPromotionViewController controller
    color: controller.backgroundColor

    Item {
        x: view.controller.imageFrame.x
        y: view.controller.imageFrame.y
        width: view.controller.imageFrame.width
        height: view.controller.imageFrame.height
        clip: true
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: view.controller.imageSource
        }
    }
    Image {
        x: view.controller.closeButtonFrame.x
        y: view.controller.closeButtonFrame.y
        width: view.controller.closeButtonFrame.width
        height: view.controller.closeButtonFrame.height
        source: "qrc:/Velari/Advertising/ADStandardResourse.bundle/ad_spash_close.svg"
        MouseArea { anchors.fill: parent; onClicked: view.controller.closeTapped() }
    }
    ActionButton { controller: view.controller }
}
