import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// The empty-list tip: a picture, the text and, in error mode, a retry button.
Item {
    id: tip
    required property EVBaseViewController controller
    readonly property NoDataTipView view: controller.noDataTip
    visible: controller.noDataTipVisible && view !== null
    x: view ? view.frame.x : 0
    y: 44 + (view ? view.frame.y : 0)
    width: view ? view.frame.width : 0
    height: view ? view.frame.height : 0

    Column {
        width: parent.width
        spacing: 8
        Image { anchors.horizontalCenter: parent.horizontalCenter; source: "image://skin/ImageNoDataErrorKey" }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            text: tip.view ? tip.view.text : ""
            color: Theme.color("ColorGray_70_Key")
            font: Theme.font("FontNormalKey")
        }
        Button {
            visible: tip.view !== null && tip.view.isErrorMode
            anchors.horizontalCenter: parent.horizontalCenter
            width: 90
            text: tip.view ? tip.view.retryTitle : ""
            onClicked: tip.view.retry()
        }
    }
}
