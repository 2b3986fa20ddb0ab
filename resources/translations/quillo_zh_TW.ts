<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>CameraBrightness</name>
    <message>
        <source>设备亮度设置失败，请检查设备是否支持调节或被其他程序占用。</source>
        <translation>裝置亮度設定失敗，請檢查裝置是否支援調節或被其他程式佔用。</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>亮度</translation>
    </message>
</context>
<context>
    <name>CanvasToolBar</name>
    <message>
        <source>指针 / 退出当前工具</source>
        <translation>指標 / 退出目前工具</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>内擦除</source>
        <translation>內擦除</translation>
    </message>
    <message>
        <source>外擦除</source>
        <translation>外擦除</translation>
    </message>
    <message>
        <source>复制选区</source>
        <translation>複製選取範圍</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>左右分割</source>
        <translation>左右分割</translation>
    </message>
    <message>
        <source>上下分割</source>
        <translation>上下分割</translation>
    </message>
    <message>
        <source>左右合并</source>
        <translation>左右合併</translation>
    </message>
    <message>
        <source>上下合并</source>
        <translation>上下合併</translation>
    </message>
    <message>
        <source>马赛克</source>
        <translation>馬賽克</translation>
    </message>
    <message>
        <source>模糊</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>椭圆</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <source>三角形</source>
        <translation>三角形</translation>
    </message>
    <message>
        <source>星形</source>
        <translation>星形</translation>
    </message>
    <message>
        <source>箭头</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>插入图片</source>
        <translation>插入圖片</translation>
    </message>
    <message>
        <source>撤销 (Ctrl+Z)</source>
        <translation>復原 (Ctrl+Z)</translation>
    </message>
    <message>
        <source>重做 (Ctrl+Y)</source>
        <translation>重做 (Ctrl+Y)</translation>
    </message>
    <message>
        <source>恢复原图</source>
        <translation>還原原圖</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>更多画布工具</source>
        <translation>更多畫布工具</translation>
    </message>
    <message>
        <source>保存 (Ctrl+S)</source>
        <translation>儲存 (Ctrl+S)</translation>
    </message>
</context>
<context>
    <name>ColorPickerPopup</name>
    <message>
        <source>拾色器</source>
        <translation>取色器</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>ImageCompareWindow</name>
    <message>
        <source>同屏对比</source>
        <translation>同屏比對</translation>
    </message>
    <message>
        <source>添加图片…</source>
        <translation>新增圖片…</translation>
    </message>
    <message>
        <source>分格</source>
        <translation>分格</translation>
    </message>
    <message>
        <source>%1 格</source>
        <translation>%1 格</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>关闭对比窗口</source>
        <translation>關閉比對視窗</translation>
    </message>
    <message>
        <source>笔迹仅用于本次对比，不修改原文件；关闭窗口后清除。</source>
        <translation>筆跡僅用於本次比對，不修改原檔案；關閉視窗後清除。</translation>
    </message>
    <message>
        <source>最多添加 16 张图片，请先清空或替换已有图片。</source>
        <translation>最多新增 16 張圖片，請先清空或替換現有圖片。</translation>
    </message>
    <message>
        <source>正在读取图片…</source>
        <translation>正在讀取圖片…</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>選擇圖片</translation>
    </message>
    <message>
        <source>未选择图片</source>
        <translation>未選擇圖片</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>无法读取这张图片，请选择 JPG、PNG、BMP、TIFF 或 WebP 图片。</source>
        <translation>無法讀取這張圖片，請選擇 JPG、PNG、BMP、TIFF 或 WebP 圖片。</translation>
    </message>
    <message>
        <source>图片尺寸过大或无效，请选择不超过 6400 万像素的图片。</source>
        <translation>圖片尺寸過大或無效，請選擇不超過 6400 萬像素的圖片。</translation>
    </message>
    <message>
        <source>添加对比图片</source>
        <translation>新增比對圖片</translation>
    </message>
    <message>
        <source>选择对比图片</source>
        <translation>選擇比對圖片</translation>
    </message>
    <message>
        <source>图片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)</source>
        <translation>圖片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)</translation>
    </message>
    <message>
        <source>图片 %1</source>
        <translation>圖片 %1</translation>
    </message>
    <message>
        <source>按预览像素显示；大图使用长边最多 1600 像素的预览。</source>
        <translation>依預覽像素顯示；大圖使用長邊最多 1600 像素的預覽。</translation>
    </message>
    <message>
        <source>更多操作</source>
        <translation>更多操作</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>适应</source>
        <translation>符合</translation>
    </message>
    <message>
        <source>左旋</source>
        <translation>左轉</translation>
    </message>
    <message>
        <source>右旋</source>
        <translation>右轉</translation>
    </message>
    <message>
        <source>画笔</source>
        <translation>畫筆</translation>
    </message>
    <message>
        <source>撤销一笔</source>
        <translation>復原一筆</translation>
    </message>
    <message>
        <source>清除笔迹</source>
        <translation>清除筆跡</translation>
    </message>
    <message>
        <source>单格放大</source>
        <translation>單格放大</translation>
    </message>
    <message>
        <source>返回分格</source>
        <translation>返回分格</translation>
    </message>
    <message>
        <source>选择或替换图片</source>
        <translation>選擇或替換圖片</translation>
    </message>
    <message>
        <source>清空此格</source>
        <translation>清空此格</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_batch_processor</name>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>页面渲染失败</source>
        <translation>頁面算繪失敗</translation>
    </message>
    <message>
        <source>%1：图片处理失败</source>
        <translation>%1：圖片處理失敗</translation>
    </message>
    <message>
        <source>该格式只能保存单页，无法写出 %1 页</source>
        <translation>該格式只能儲存單頁，無法寫出 %1 頁</translation>
    </message>
    <message>
        <source>格式未实现：%1</source>
        <translation>格式未實作：%1</translation>
    </message>
    <message>
        <source>写出失败</source>
        <translation>寫出失敗</translation>
    </message>
    <message>
        <source>批量处理未开始：%1</source>
        <translation>批次處理未開始：%1</translation>
    </message>
    <message>
        <source>未指定输出文件夹</source>
        <translation>未指定輸出資料夾</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>已完成 %1 / %2</translation>
    </message>
    <message>
        <source>正在处理 (%1 / %2)</source>
        <translation>正在處理 (%1 / %2)</translation>
    </message>
    <message>
        <source>批量处理已取消：已完成 %1/%2 项</source>
        <translation>批次處理已取消：已完成 %1/%2 項</translation>
    </message>
    <message>
        <source>批量导出完成：成功 %1，失败 %2 → %3</source>
        <translation>批次匯出完成：成功 %1，失敗 %2 → %3</translation>
    </message>
    <message>
        <source>批量保存完成：成功 %1，失败 %2</source>
        <translation>批次儲存完成：成功 %1，失敗 %2</translation>
    </message>
    <message>
        <source>，跳过 %1（不支持的扩展名）</source>
        <translation>，略過 %1（不支援的副檔名）</translation>
    </message>
    <message>
        <source>（共 %1 个源文件）</source>
        <translation>（共 %1 個來源檔案）</translation>
    </message>
    <message>
        <source>批量导出失败：%1（源文件 %2，实际页数 0，输出文件 0）</source>
        <translation>批次匯出失敗：%1（來源檔案 %2，實際頁數 0，輸出檔案 0）</translation>
    </message>
    <message>
        <source>已跳过页码范围外的文件</source>
        <translation>已略過頁碼範圍外的檔案</translation>
    </message>
    <message>
        <source>，页码范围外跳过 %1</source>
        <translation>，頁碼範圍外略過 %1</translation>
    </message>
    <message>
        <source>正在逐页导出 (%1 / %2)</source>
        <translation>正在逐頁匯出 (%1 / %2)</translation>
    </message>
    <message>
        <source>已完成页面 %1 / %2</source>
        <translation>已完成頁面 %1 / %2</translation>
    </message>
    <message>
        <source>正在发布导出文件</source>
        <translation>正在發佈匯出檔案</translation>
    </message>
    <message>
        <source>合并输出文件不能是源文件：%1</source>
        <translation>合併輸出檔案不能是來源檔案：%1</translation>
    </message>
    <message>
        <source>格式未实现多页合一：%1</source>
        <translation>格式未實作多頁合一：%1</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>匯出完成</translation>
    </message>
    <message>
        <source>批量导出完成：源文件 %1，实际页数 %2，输出文件 %3</source>
        <translation>批次匯出完成：來源檔案 %1，實際頁數 %2，輸出檔案 %3</translation>
    </message>
    <message>
        <source>批量导出失败：%1（源文件 %2，实际页数 %3，输出文件 0）</source>
        <translation>批次匯出失敗：%1（來源檔案 %2，實際頁數 %3，輸出檔案 0）</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/browse_export_plan</name>
    <message>
        <source>%1 · 第 %2 页</source>
        <translation>%1 · 第 %2 頁</translation>
    </message>
    <message>
        <source>页面引用无效</source>
        <translation>頁面參照無效</translation>
    </message>
    <message>
        <source>没有选择源文件</source>
        <translation>沒有選擇來源檔案</translation>
    </message>
    <message>
        <source>不支持的源文件：%1</source>
        <translation>不支援的來源檔案：%1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>無法讀取檔案</translation>
    </message>
    <message>
        <source>指定页码范围没有可导出的页面</source>
        <translation>指定頁碼範圍沒有可匯出的頁面</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/file_batch_coordinator</name>
    <message>
        <source>准备中… 共 %1 项</source>
        <translation>準備中… 共 %1 項</translation>
    </message>
    <message>
        <source>批量处理进行中</source>
        <translation>批次處理進行中</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/batch/file_batch_runner</name>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>無法識別的匯出格式：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_post_processor</name>
    <message>
        <source>疑似空白页</source>
        <translation>疑似空白頁</translation>
    </message>
    <message>
        <source>页面内容较少，已保守保留</source>
        <translation>頁面內容較少，已保守保留</translation>
    </message>
    <message>
        <source>画面偏暗</source>
        <translation>畫面偏暗</translation>
    </message>
    <message>
        <source>清晰度偏低</source>
        <translation>清晰度偏低</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_save_coordinator</name>
    <message>
        <source>采集件-{yyyyMMdd}-{HHmmss}</source>
        <translation>採集件-{yyyyMMdd}-{HHmmss}</translation>
    </message>
    <message>
        <source>采集件</source>
        <translation>採集件</translation>
    </message>
    <message>
        <source>请先选择保存位置。</source>
        <translation>請先選擇儲存位置。</translation>
    </message>
    <message>
        <source>保存位置不可创建：%1</source>
        <translation>儲存位置無法建立：%1</translation>
    </message>
    <message>
        <source>保存位置不可写：%1</source>
        <translation>儲存位置無法寫入：%1</translation>
    </message>
    <message>
        <source>没有可保存的页面</source>
        <translation>沒有可儲存的頁面</translation>
    </message>
    <message>
        <source>保存位置不可用</source>
        <translation>儲存位置無法使用</translation>
    </message>
    <message>
        <source>无法创建图片保存文件夹：%1</source>
        <translation>無法建立圖片儲存資料夾：%1</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>儲存失敗</translation>
    </message>
    <message>
        <source>无法读取采集会话</source>
        <translation>無法讀取採集工作階段</translation>
    </message>
    <message>
        <source>无法发布保存状态</source>
        <translation>無法發布儲存狀態</translation>
    </message>
    <message>
        <source>无法记录采集页输出路径</source>
        <translation>無法記錄採集頁輸出路徑</translation>
    </message>
    <message>
        <source>采集页面索引无效</source>
        <translation>採集頁面索引無效</translation>
    </message>
    <message>
        <source>保存图片失败：%1</source>
        <translation>儲存圖片失敗：%1</translation>
    </message>
    <message>
        <source>没有可保存的图片页面</source>
        <translation>沒有可儲存的圖片頁面</translation>
    </message>
    <message>
        <source>无法复制 JPG 采集页：%1</source>
        <translation>無法複製 JPG 採集頁：%1</translation>
    </message>
    <message>
        <source>图片编码失败</source>
        <translation>圖片編碼失敗</translation>
    </message>
    <message>
        <source>无法发布保存暂存文件：%1</source>
        <translation>無法發布儲存暫存檔：%1</translation>
    </message>
    <message>
        <source>发布保存暂存文件失败：%1</source>
        <translation>發布儲存暫存檔失敗：%1</translation>
    </message>
    <message>
        <source>无法原子替换最终文件：%1</source>
        <translation>無法以原子方式取代最終檔案：%1</translation>
    </message>
    <message>
        <source>保存结果未生成：%1</source>
        <translation>儲存結果未產生：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_coordinator</name>
    <message>
        <source>未找到可靠边界，已保留完整画面</source>
        <translation>未找到可靠邊界，已保留完整畫面</translation>
    </message>
    <message>
        <source>文档处理已取消或超时</source>
        <translation>文件處理已取消或逾時</translation>
    </message>
    <message>
        <source>采集处理已取消</source>
        <translation>採集處理已取消</translation>
    </message>
    <message>
        <source>采集处理超时</source>
        <translation>採集處理逾時</translation>
    </message>
    <message>
        <source>文档展平失败：%1</source>
        <translation>文件展平失敗：%1</translation>
    </message>
    <message>
        <source>文档拉直失败：%1</source>
        <translation>文件拉直失敗：%1</translation>
    </message>
    <message>
        <source>文档增强失败：%1</source>
        <translation>文件增強失敗：%1</translation>
    </message>
    <message>
        <source>文档处理未生成有效图像</source>
        <translation>文件處理未產生有效影像</translation>
    </message>
    <message>
        <source>手动采集区域无效</source>
        <translation>手動採集區域無效</translation>
    </message>
    <message>
        <source>已跳过 %1 个无效选区</source>
        <translation>已略過 %1 個無效選區</translation>
    </message>
    <message>
        <source>选区处理未生成有效图像</source>
        <translation>選區處理未產生有效影像</translation>
    </message>
    <message>
        <source>采集后处理未生成有效图像</source>
        <translation>採集後處理未產生有效影像</translation>
    </message>
    <message>
        <source>实体边不可靠，双面合成已暂停</source>
        <translation>實體邊不可靠，雙面合成已暫停</translation>
    </message>
    <message>
        <source>未识别到清晰的证件边界，双面合成已暂停</source>
        <translation>未辨識到清晰的證件邊界，雙面合成已暫停</translation>
    </message>
    <message>
        <source>采集图像为空</source>
        <translation>採集影像為空</translation>
    </message>
    <message>
        <source>书籍处理已取消</source>
        <translation>書籍處理已取消</translation>
    </message>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>頁面實例分割模型無法使用</translation>
    </message>
    <message>
        <source>未识别到当前书页</source>
        <translation>未辨識到目前書頁</translation>
    </message>
    <message>
        <source>同时识别到过多页面，无法确定当前书页</source>
        <translation>同時辨識到過多頁面，無法確定目前書頁</translation>
    </message>
    <message>
        <source>未可靠识别当前书页</source>
        <translation>未可靠辨識目前書頁</translation>
    </message>
    <message>
        <source>人工校正后的书脊或页面边界无效</source>
        <translation>人工校正後的書脊或頁面邊界無效</translation>
    </message>
    <message>
        <source>书籍拆页或曲面展平失败</source>
        <translation>書籍拆頁或曲面展平失敗</translation>
    </message>
    <message>
        <source>左右书页合并失败</source>
        <translation>左右書頁合併失敗</translation>
    </message>
    <message>
        <source>书籍处理未生成预期页面</source>
        <translation>書籍處理未產生預期頁面</translation>
    </message>
    <message>
        <source>书籍曲面处理超时</source>
        <translation>書籍曲面處理逾時</translation>
    </message>
    <message>
        <source>采集处理超时，已保留原始采集画面</source>
        <translation>採集處理逾時，已保留原始採集畫面</translation>
    </message>
    <message>
        <source>无法预留图像处理资源</source>
        <translation>無法預留影像處理資源</translation>
    </message>
    <message>
        <source>扫描入口解码或内存分配失败</source>
        <translation>掃描入口解碼或記憶體配置失敗</translation>
    </message>
    <message>
        <source>无法登记采集图像资源</source>
        <translation>無法登記採集影像資源</translation>
    </message>
    <message>
        <source>图像处理内存分配或算法失败</source>
        <translation>影像處理記憶體配置或演算法失敗</translation>
    </message>
    <message>
        <source>无法生成所选分辨率的照片</source>
        <translation>無法產生所選解析度的照片</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>已儲存</translation>
    </message>
    <message>
        <source>需检查</source>
        <translation>需檢查</translation>
    </message>
    <message>
        <source>需要人工校正</source>
        <translation>需要人工校正</translation>
    </message>
    <message>
        <source>采集结果写入会话缓存失败</source>
        <translation>採集結果寫入工作階段快取失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_manifest</name>
    <message>
        <source>无法创建采集会话目录</source>
        <translation>無法建立擷取工作階段資料夾</translation>
    </message>
    <message>
        <source>无法写入采集会话清单：%1</source>
        <translation>無法寫入擷取工作階段清單：%1</translation>
    </message>
    <message>
        <source>无法原子提交采集会话清单：%1</source>
        <translation>無法以不可分割的方式提交擷取工作階段清單：%1</translation>
    </message>
    <message>
        <source>缺少采集图像资产仓库</source>
        <translation>缺少擷取影像資產倉庫</translation>
    </message>
    <message>
        <source>无法创建采集会话目录：%1</source>
        <translation>無法建立擷取工作階段資料夾：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_session_repository</name>
    <message>
        <source>采集会话不存在</source>
        <translation>擷取工作階段不存在</translation>
    </message>
    <message>
        <source>无法读取采集缓存磁盘状态</source>
        <translation>無法讀取擷取快取磁碟狀態</translation>
    </message>
    <message>
        <source>磁盘剩余空间不足，已停止继续采集</source>
        <translation>磁碟剩餘空間不足，已停止繼續擷取</translation>
    </message>
    <message>
        <source>缺少采集图像资产仓库</source>
        <translation>缺少擷取影像資產倉庫</translation>
    </message>
    <message>
        <source>无法创建采集会话目录：%1</source>
        <translation>無法建立擷取工作階段資料夾：%1</translation>
    </message>
    <message>
        <source>采集会话已经冻结</source>
        <translation>擷取工作階段已凍結</translation>
    </message>
    <message>
        <source>采集处理没有生成页面</source>
        <translation>擷取處理沒有產生頁面</translation>
    </message>
    <message>
        <source>冻结会话不再接受新页面</source>
        <translation>已凍結的工作階段不再接受新頁面</translation>
    </message>
    <message>
        <source>采集结果包含空图像</source>
        <translation>擷取結果包含空白影像</translation>
    </message>
    <message>
        <source>采集页在写盘期间已被修改，无法原位回填</source>
        <translation>擷取頁面在寫入磁碟期間已被修改，無法原位回填</translation>
    </message>
    <message>
        <source>无法删除采集会话清单</source>
        <translation>無法刪除擷取工作階段清單</translation>
    </message>
    <message>
        <source>采集会话保存请求缺少有效版本</source>
        <translation>擷取工作階段儲存要求缺少有效版本</translation>
    </message>
    <message>
        <source>采集会话保存请求缺少有效工作区指纹</source>
        <translation>擷取工作階段儲存要求缺少有效的工作區指紋</translation>
    </message>
    <message>
        <source>没有需要提交的采集页面</source>
        <translation>沒有需要提交的擷取頁面</translation>
    </message>
    <message>
        <source>采集会话资产仓库不可用</source>
        <translation>擷取工作階段資產倉庫無法使用</translation>
    </message>
    <message>
        <source>采集会话版本已变化，请刷新后重试</source>
        <translation>擷取工作階段版本已變更，請重新整理後再試</translation>
    </message>
    <message>
        <source>等待采集页面保存完成</source>
        <translation>等待擷取頁面儲存完成</translation>
    </message>
    <message>
        <source>采集页面身份或已发布输出路径不匹配</source>
        <translation>擷取頁面身分或已發布的輸出路徑不相符</translation>
    </message>
    <message>
        <source>无法读取已保存的采集页 %1：%2</source>
        <translation>無法讀取已儲存的擷取頁面 %1：%2</translation>
    </message>
    <message>
        <source>无法更新采集页 %1 的会话资产：%2</source>
        <translation>無法更新擷取頁面 %1 的工作階段資產：%2</translation>
    </message>
    <message>
        <source>采集会话版本在保存期间已变化</source>
        <translation>擷取工作階段版本在儲存期間已變更</translation>
    </message>
    <message>
        <source>采集页面映射在保存期间已变化</source>
        <translation>擷取頁面對應在儲存期間已變更</translation>
    </message>
    <message>
        <source>采集页面不存在</source>
        <translation>採集頁面不存在</translation>
    </message>
    <message>
        <source>采集输出目录必须是绝对路径</source>
        <translation>採集輸出目錄必須是絕對路徑</translation>
    </message>
    <message>
        <source>采集输出文件记录无效</source>
        <translation>採集輸出檔案記錄無效</translation>
    </message>
    <message>
        <source>采集页输出路径必须是绝对路径</source>
        <translation>採集頁輸出路徑必須是絕對路徑</translation>
    </message>
    <message>
        <source>采集页面身份无效</source>
        <translation>採集頁面身分無效</translation>
    </message>
    <message>
        <source>采集页面移动位置无效</source>
        <translation>採集頁面移動位置無效</translation>
    </message>
    <message>
        <source>不能用空图像更新采集页面</source>
        <translation>不能用空白影像更新採集頁面</translation>
    </message>
    <message>
        <source>未找到对应的采集页面</source>
        <translation>未找到對應的採集頁面</translation>
    </message>
    <message>
        <source>没有已落盘的扫描入口</source>
        <translation>沒有已落地的掃描入口</translation>
    </message>
    <message>
        <source>扫描占位页已被删除</source>
        <translation>掃描佔位頁已被刪除</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/capture_types</name>
    <message>
        <source>低</source>
        <translation>低</translation>
    </message>
    <message>
        <source>中</source>
        <translation>中</translation>
    </message>
    <message>
        <source>高</source>
        <translation>高</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/capture/flat_page_preview_analyzer</name>
    <message>
        <source>未识别到清晰的文档边界</source>
        <translation>未辨識到清晰的文件邊界</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/classification/document_source_classifier</name>
    <message>
        <source>所有支持的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>所有支援的檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;影像檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 檔案 (*.pdf);;OFD 檔案 (*.ofd)</translation>
    </message>
    <message>
        <source>支持插入的文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;图片文件 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 文件 (*.pdf);;OFD 文件 (*.ofd)</source>
        <translation>可插入的檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif *.pdf *.ofd);;影像檔案 (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tiff *.tif);;PDF 檔案 (*.pdf);;OFD 檔案 (*.ofd)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/document_batch_controller</name>
    <message>
        <source>文档批处理的资产存储与编辑工作区不一致</source>
        <translation>文件批次處理的資產儲存與編輯工作區不一致</translation>
    </message>
    <message>
        <source>文档批处理 ToolInvocation 或页面集合无效</source>
        <translation>文件批次處理的 ToolInvocation 或頁面集合無效</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>当前编辑工作区缺少稳定身份</source>
        <translation>目前編輯工作區缺少穩定身分</translation>
    </message>
    <message>
        <source>文档批处理没有目标页</source>
        <translation>文件批次處理沒有目標頁</translation>
    </message>
    <message>
        <source>批处理目标页重复、缺失或没有有效图像输入</source>
        <translation>批次處理目標頁重複、遺失或沒有有效的影像輸入</translation>
    </message>
    <message>
        <source>无法为批处理输入取得资产租约</source>
        <translation>無法為批次處理輸入取得資產租約</translation>
    </message>
    <message>
        <source>文档批处理控制器已经停止</source>
        <translation>文件批次處理控制器已經停止</translation>
    </message>
    <message>
        <source>无法登记文档批处理任务</source>
        <translation>無法登記文件批次處理工作</translation>
    </message>
    <message>
        <source>文档批处理已被更新任务替代</source>
        <translation>文件批次處理已被更新的工作取代</translation>
    </message>
    <message>
        <source>文档批处理执行器抛出未知异常</source>
        <translation>文件批次處理執行器擲回未知例外</translation>
    </message>
    <message>
        <source>批处理结果对应的文档、页面或 revision 已失效</source>
        <translation>批次處理結果對應的文件、頁面或 revision 已失效</translation>
    </message>
    <message>
        <source>文档批处理页面执行失败</source>
        <translation>文件批次處理頁面執行失敗</translation>
    </message>
    <message>
        <source>文档批处理已取消</source>
        <translation>文件批次處理已取消</translation>
    </message>
    <message>
        <source>批处理成功结果未转移与输出匹配的唯一资产租约</source>
        <translation>批次處理成功結果未移交與輸出相符的唯一資產租約</translation>
    </message>
    <message>
        <source>批处理提交前文档、页面或 revision 已变化</source>
        <translation>批次處理提交前文件、頁面或 revision 已變更</translation>
    </message>
    <message>
        <source>批处理命令准备抛出未知异常</source>
        <translation>批次處理命令準備擲回未知例外</translation>
    </message>
    <message>
        <source>批处理命令准备失败</source>
        <translation>批次處理命令準備失敗</translation>
    </message>
    <message>
        <source>批处理提交资格已被更新任务替代</source>
        <translation>批次處理提交資格已被更新的工作取代</translation>
    </message>
    <message>
        <source>批处理原子提交失败</source>
        <translation>批次處理不可分割提交失敗</translation>
    </message>
    <message>
        <source>批处理命令网关抛出未知异常</source>
        <translation>批次處理命令閘道擲回未知例外</translation>
    </message>
    <message>
        <source>无法启动文档批处理</source>
        <translation>無法啟動文件批次處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_apply</name>
    <message>
        <source>无法登记图像应用任务</source>
        <translation>無法登記影像套用工作</translation>
    </message>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>影像編輯控制器已經停止</translation>
    </message>
    <message>
        <source>图像应用任务已被更新请求替代</source>
        <translation>影像套用工作已被更新的要求取代</translation>
    </message>
    <message>
        <source>图像结果对应的文档、页面或 revision 已失效</source>
        <translation>影像結果對應的文件、頁面或 revision 已失效</translation>
    </message>
    <message>
        <source>图像应用执行失败</source>
        <translation>影像套用執行失敗</translation>
    </message>
    <message>
        <source>图像应用已取消</source>
        <translation>影像套用已取消</translation>
    </message>
    <message>
        <source>图像结果提交工作区失败</source>
        <translation>影像結果提交工作區失敗</translation>
    </message>
    <message>
        <source>框选结果资产仓库与工作区不一致</source>
        <translation>框選結果資產倉庫與工作區不一致</translation>
    </message>
    <message>
        <source>当前工作区不能修改页面图像</source>
        <translation>目前工作區不能修改頁面影像</translation>
    </message>
    <message>
        <source>框选结果绑定的页面或像素 revision 已失效</source>
        <translation>框選結果綁定的頁面或像素 revision 已失效</translation>
    </message>
    <message>
        <source>框选结果为空或改变了页面像素尺寸</source>
        <translation>框選結果為空或改變了頁面像素尺寸</translation>
    </message>
    <message>
        <source>框选结果缺少历史名称</source>
        <translation>框選結果缺少歷史名稱</translation>
    </message>
    <message>
        <source>无法无损保存框选结果</source>
        <translation>無法無損儲存框選結果</translation>
    </message>
    <message>
        <source>无法接管框选结果资产引用</source>
        <translation>無法接管框選結果資產參照</translation>
    </message>
    <message>
        <source>框选结果准备期间目标页面已经变化</source>
        <translation>框選結果準備期間目標頁面已經變更</translation>
    </message>
    <message>
        <source>框选结果提交工作区失败</source>
        <translation>框選結果提交工作區失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_edit_controller</name>
    <message>
        <source>图像编辑</source>
        <translation>影像編輯</translation>
    </message>
    <message>
        <source>图像编辑资产仓库与当前工作区的资产仓库不一致</source>
        <translation>影像編輯資產倉庫與目前工作區的資產倉庫不一致</translation>
    </message>
    <message>
        <source>图像编辑请求的 ToolInvocation 无效或路由错误</source>
        <translation>影像編輯要求的 ToolInvocation 無效或路由錯誤</translation>
    </message>
    <message>
        <source>预览请求必须使用 previewRequested=true</source>
        <translation>預覽要求必須使用 previewRequested=true</translation>
    </message>
    <message>
        <source>正式应用必须使用 previewRequested=false 且 previewScale=1.0</source>
        <translation>正式套用必須使用 previewRequested=false 且 previewScale=1.0</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>图像编辑目标页不存在</source>
        <translation>影像編輯目標頁不存在</translation>
    </message>
    <message>
        <source>目标页没有可用的图像输入或 revision</source>
        <translation>目標頁沒有可用的影像輸入或 revision</translation>
    </message>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>影像編輯控制器已經停止</translation>
    </message>
    <message>
        <source>无法取得图像编辑输入资产的短租约</source>
        <translation>無法取得影像編輯輸入資產的短租約</translation>
    </message>
    <message>
        <source>图像预览执行器抛出未知异常</source>
        <translation>影像預覽執行器擲回未知例外</translation>
    </message>
    <message>
        <source>图像应用执行器抛出未知异常</source>
        <translation>影像套用執行器擲回未知例外</translation>
    </message>
    <message>
        <source>无法启动图像应用任务</source>
        <translation>無法啟動影像套用工作</translation>
    </message>
    <message>
        <source>图像编辑控制器不可用</source>
        <translation>影像編輯控制器無法使用</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/image_preview_pipeline</name>
    <message>
        <source>图像编辑控制器已经停止</source>
        <translation>影像編輯控制器已經停止</translation>
    </message>
    <message>
        <source>连续预览中间值已被更新值替代</source>
        <translation>連續預覽中間值已被更新的值取代</translation>
    </message>
    <message>
        <source>预览请求绑定的页面已经失效</source>
        <translation>預覽要求綁定的頁面已經失效</translation>
    </message>
    <message>
        <source>无法登记图像预览任务</source>
        <translation>無法登記影像預覽工作</translation>
    </message>
    <message>
        <source>预览结果已被更新的参数替代</source>
        <translation>預覽結果已被更新的參數取代</translation>
    </message>
    <message>
        <source>预览结果属于过期、删除或已替代的页面任务</source>
        <translation>預覽結果屬於過期、刪除或已取代的頁面工作</translation>
    </message>
    <message>
        <source>图像预览执行失败</source>
        <translation>影像預覽執行失敗</translation>
    </message>
    <message>
        <source>图像预览已取消</source>
        <translation>影像預覽已取消</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/recognition_controller</name>
    <message>
        <source>识别执行器提交任务时抛出未知异常</source>
        <translation>辨識執行器提交工作時擲回未知例外</translation>
    </message>
    <message>
        <source>识别执行器返回了错误的结果类型</source>
        <translation>辨識執行器傳回了錯誤的結果類型</translation>
    </message>
    <message>
        <source>无法读取空白页检测输入图像</source>
        <translation>無法讀取空白頁偵測的輸入影像</translation>
    </message>
    <message>
        <source>空白页检测异常：%1</source>
        <translation>空白頁偵測異常：%1</translation>
    </message>
    <message>
        <source>空白页检测发生未知异常</source>
        <translation>空白頁偵測發生未知例外</translation>
    </message>
    <message>
        <source>空白页检测执行器返回了错误的结果类型</source>
        <translation>空白頁偵測執行器傳回了錯誤的結果類型</translation>
    </message>
    <message>
        <source>空白页检测服务未完整装配</source>
        <translation>空白頁偵測服務未完整裝配</translation>
    </message>
    <message>
        <source>空白页检测目标或删除强度无效</source>
        <translation>空白頁偵測目標或刪除強度無效</translation>
    </message>
    <message>
        <source>空白页检测：没有可检测的图像页</source>
        <translation>空白頁偵測：沒有可偵測的影像頁</translation>
    </message>
    <message>
        <source>无法保护空白页检测输入资产</source>
        <translation>無法保護空白頁偵測的輸入資產</translation>
    </message>
    <message>
        <source>无法登记空白页检测任务</source>
        <translation>無法登記空白頁偵測工作</translation>
    </message>
    <message>
        <source>空白页检测执行器拒绝了任务</source>
        <translation>空白頁偵測執行器拒絕了工作</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/workspace_materialization_controller</name>
    <message>
        <source>页面物化已取消</source>
        <translation>頁面實體化已取消</translation>
    </message>
    <message>
        <source>页面物化结果身份与任务不一致</source>
        <translation>頁面實體化結果身分與工作不一致</translation>
    </message>
    <message>
        <source>页面物化执行器返回了无效终态</source>
        <translation>頁面實體化執行器傳回了無效的終止狀態</translation>
    </message>
    <message>
        <source>页面物化失败</source>
        <translation>頁面實體化失敗</translation>
    </message>
    <message>
        <source>页面物化结果已经过期</source>
        <translation>頁面實體化結果已經過期</translation>
    </message>
    <message>
        <source>页面物化结果没有移交匹配的输出资产租约</source>
        <translation>頁面實體化結果沒有移交相符的輸出資產租約</translation>
    </message>
    <message>
        <source>页面物化结果无法提交</source>
        <translation>頁面實體化結果無法提交</translation>
    </message>
    <message>
        <source>页面物化控制器不可用</source>
        <translation>頁面實體化控制器無法使用</translation>
    </message>
    <message>
        <source>页面物化资产仓库与工作区不一致</source>
        <translation>頁面實體化資產倉庫與工作區不一致</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>页面物化目标或来源无效</source>
        <translation>頁面實體化目標或來源無效</translation>
    </message>
    <message>
        <source>目标页面已经完成物化</source>
        <translation>目標頁面已經完成實體化</translation>
    </message>
    <message>
        <source>页面物化控制器已经停止</source>
        <translation>頁面實體化控制器已經停止</translation>
    </message>
    <message>
        <source>目标页面已经在物化中</source>
        <translation>目標頁面已經在實體化中</translation>
    </message>
    <message>
        <source>无法登记页面物化任务</source>
        <translation>無法登記頁面實體化工作</translation>
    </message>
    <message>
        <source>页面物化执行器拒绝任务</source>
        <translation>頁面實體化執行器拒絕工作</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/controllers/workspace_session_controller</name>
    <message>
        <source>loader 的已物化页面缺少资产租约</source>
        <translation>loader 的已實體化頁面缺少資產租約</translation>
    </message>
    <message>
        <source>loader 资产租约与编辑工作区不属于同一仓库</source>
        <translation>loader 資產租約與編輯工作區不屬於同一個倉庫</translation>
    </message>
    <message>
        <source>loader 资产租约未覆盖页面资源：%1</source>
        <translation>loader 資產租約未涵蓋頁面資源：%1</translation>
    </message>
    <message>
        <source>打开期间工作区已切换，已丢弃旧结果</source>
        <translation>開啟期間工作區已切換，已捨棄舊結果</translation>
    </message>
    <message>
        <source>loader 结果的 request token 或 operation id 不匹配</source>
        <translation>loader 結果的 request token 或 operation id 不相符</translation>
    </message>
    <message>
        <source>loader 成功结果不包含任何页面</source>
        <translation>loader 成功結果不包含任何頁面</translation>
    </message>
    <message>
        <source>loader 返回了重复 PageId</source>
        <translation>loader 傳回了重複的 PageId</translation>
    </message>
    <message>
        <source>文档 loader 抛出未知异常</source>
        <translation>文件 loader 擲回未知例外</translation>
    </message>
    <message>
        <source>打开任务执行器提交时抛出未知异常</source>
        <translation>開啟工作執行器提交時擲回未知例外</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/core_structured_export_runner</name>
    <message>
        <source>双层 PDF</source>
        <translation>雙層 PDF</translation>
    </message>
    <message>
        <source>双层 OFD</source>
        <translation>雙層 OFD</translation>
    </message>
    <message>
        <source>OCR 文本</source>
        <translation>OCR 文字</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>匯出失敗</translation>
    </message>
    <message>
        <source>当前导出方式暂不可用</source>
        <translation>目前的匯出方式暫時無法使用</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>無法辨識的匯出格式：%1</translation>
    </message>
    <message>
        <source>已有导出任务正在进行，请稍候</source>
        <translation>已有匯出工作正在進行，請稍候</translation>
    </message>
    <message>
        <source>导出%1</source>
        <translation>匯出%1</translation>
    </message>
    <message>
        <source>无页面可导出</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>正在准备页面数据</source>
        <translation>正在準備頁面資料</translation>
    </message>
    <message>
        <source>正在准备识别功能</source>
        <translation>正在準備辨識功能</translation>
    </message>
    <message>
        <source>正在准备图像处理</source>
        <translation>正在準備影像處理</translation>
    </message>
    <message>
        <source>正在预处理页面</source>
        <translation>正在預處理頁面</translation>
    </message>
    <message>
        <source>页面预处理完成</source>
        <translation>頁面預處理完成</translation>
    </message>
    <message>
        <source>正在准备页面分析</source>
        <translation>正在準備頁面分析</translation>
    </message>
    <message>
        <source>正在准备文字识别</source>
        <translation>正在準備文字辨識</translation>
    </message>
    <message>
        <source>正在分析页面</source>
        <translation>正在分析頁面</translation>
    </message>
    <message>
        <source>正在规划版式</source>
        <translation>正在規劃版面</translation>
    </message>
    <message>
        <source>正在生成质量信息</source>
        <translation>正在產生品質資訊</translation>
    </message>
    <message>
        <source>正在生成 Word</source>
        <translation>正在產生 Word</translation>
    </message>
    <message>
        <source>正在检查 Word 文件</source>
        <translation>正在檢查 Word 檔案</translation>
    </message>
    <message>
        <source>正在规划 Excel 工作表</source>
        <translation>正在規劃 Excel 工作表</translation>
    </message>
    <message>
        <source>正在生成 Excel</source>
        <translation>正在產生 Excel</translation>
    </message>
    <message>
        <source>正在检查 Excel 文件</source>
        <translation>正在檢查 Excel 檔案</translation>
    </message>
    <message>
        <source>正在生成文本</source>
        <translation>正在產生文字</translation>
    </message>
    <message>
        <source>正在导出%1…</source>
        <translation>正在匯出%1…</translation>
    </message>
    <message>
        <source>正在导出%1</source>
        <translation>正在匯出%1</translation>
    </message>
    <message>
        <source>准备页面数据</source>
        <translation>準備頁面資料</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>已导出%1：%2</source>
        <translation>已匯出%1：%2</translation>
    </message>
    <message>
        <source>导出%1失败：%2</source>
        <translation>匯出%1失敗：%2</translation>
    </message>
    <message>
        <source>0 / %1 页</source>
        <translation>0 / %1 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/document_export_coordinator</name>
    <message>
        <source>第 %1 页是多页文件中的一页，不能单独覆盖保存：%2</source>
        <translation>第 %1 頁是多頁檔案中的一頁，不能單獨覆寫儲存：%2</translation>
    </message>
    <message>
        <source>第 %1 页与第 %2 页来自同一文件，不能分别覆盖保存：%3</source>
        <translation>第 %1 頁與第 %2 頁來自同一個檔案，不能分別覆寫儲存：%3</translation>
    </message>
    <message>
        <source>已另存为：%1</source>
        <translation>已另存為：%1</translation>
    </message>
    <message>
        <source>另存为失败：%1</source>
        <translation>另存新檔失敗：%1</translation>
    </message>
    <message>
        <source>正在保存</source>
        <translation>正在儲存</translation>
    </message>
    <message>
        <source>正在另存为</source>
        <translation>正在另存新檔</translation>
    </message>
    <message>
        <source>准备页面</source>
        <translation>準備頁面</translation>
    </message>
    <message>
        <source>批量保存已取消：已完成 %1/%2 个文件</source>
        <translation>批次儲存已取消：已完成 %1/%2 個檔案</translation>
    </message>
    <message>
        <source>批量保存完成：已覆盖 %1/%2 个文件</source>
        <translation>批次儲存完成：已覆寫 %1/%2 個檔案</translation>
    </message>
    <message>
        <source>批量另存为完成：已生成 %1/%2 份副本</source>
        <translation>批次另存新檔完成：已產生 %1/%2 份副本</translation>
    </message>
    <message>
        <source>；首个失败：%1</source>
        <translation>；第一個失敗：%1</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>已匯出：%1</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>匯出失敗：%1</translation>
    </message>
    <message>
        <source>导出任务缺少不可变页面源</source>
        <translation>匯出工作缺少不可變的頁面來源</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>导出任务未返回明确结果</source>
        <translation>匯出工作未傳回明確結果</translation>
    </message>
    <message>
        <source>导出选页包含失效、空或重复 PageId</source>
        <translation>匯出選頁包含失效、空白或重複的 PageId</translation>
    </message>
    <message>
        <source>没有可导出的页面</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>导出页面序号无效</source>
        <translation>匯出頁面序號無效</translation>
    </message>
    <message>
        <source>导出页面资源申请已取消</source>
        <translation>匯出頁面資源申請已取消</translation>
    </message>
    <message>
        <source>第 %1 页合成失败</source>
        <translation>第 %1 頁合成失敗</translation>
    </message>
    <message>
        <source>当前已有导出任务正在执行</source>
        <translation>目前已有匯出工作正在執行</translation>
    </message>
    <message>
        <source>快照导出请求缺少快照、资产、路径或格式</source>
        <translation>快照匯出要求缺少快照、資產、路徑或格式</translation>
    </message>
    <message>
        <source>无法从不可变快照构建导出任务</source>
        <translation>無法從不可變快照建立匯出工作</translation>
    </message>
    <message>
        <source>单图另存为必须且只能选择一页</source>
        <translation>單張圖片另存新檔必須且只能選擇一頁</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>無法辨識的匯出格式：%1</translation>
    </message>
    <message>
        <source>导出计划无效</source>
        <translation>匯出計畫無效</translation>
    </message>
    <message>
        <source>「%1」需要结构化导出运行时，当前不可用</source>
        <translation>「%1」需要結構化匯出執行環境，目前無法使用</translation>
    </message>
    <message>
        <source>导出后端未启动任务</source>
        <translation>匯出後端未啟動工作</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/export_page_selection</name>
    <message>
        <source>输出快照的来源、页面或资产仓库为空</source>
        <translation>輸出快照的來源、頁面或資產倉庫為空</translation>
    </message>
    <message>
        <source>导出选页的版本与 PageId 数量不一致</source>
        <translation>匯出選頁的版本與 PageId 數量不一致</translation>
    </message>
    <message>
        <source>导出选页中的页面像素版本已更新</source>
        <translation>匯出選頁中的頁面像素版本已更新</translation>
    </message>
    <message>
        <source>无法保护导出任务使用的图像资产</source>
        <translation>無法保護匯出工作使用的影像資產</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/legacy_export_document_adapter</name>
    <message>
        <source>导出选页包含空或重复 PageId</source>
        <translation>匯出選頁包含空白或重複的 PageId</translation>
    </message>
    <message>
        <source>导出选页中的页面已不存在</source>
        <translation>匯出選頁中的頁面已不存在</translation>
    </message>
    <message>
        <source>无法解析导出适配文档第 %1 页</source>
        <translation>無法解析匯出轉接文件第 %1 頁</translation>
    </message>
    <message>
        <source>无法构造导出适配文档第 %1 页</source>
        <translation>無法建構匯出轉接文件第 %1 頁</translation>
    </message>
    <message>
        <source>无法暂存导出适配文档第 %1 页</source>
        <translation>無法暫存匯出轉接文件第 %1 頁</translation>
    </message>
    <message>
        <source>导出适配文档第 %1 页的资产尺寸与快照不一致</source>
        <translation>匯出轉接文件第 %1 頁的資產尺寸與快照不一致</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/output_file_transaction</name>
    <message>
        <source>暂存输出不存在，无法发布：%1</source>
        <translation>暫存輸出不存在，無法發佈：%1</translation>
    </message>
    <message>
        <source>无法创建输出目录：%1</source>
        <translation>無法建立輸出資料夾：%1</translation>
    </message>
    <message>
        <source>无法保护已有目标文件：%1。文件可能正被其他程序占用，或当前目录没有修改权限。%2</source>
        <translation>無法保護既有的目標檔案：%1。檔案可能正被其他程式使用，或目前的資料夾沒有修改權限。%2</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1。%2</source>
        <translation>無法發佈輸出檔案：%1。%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/edit/folder_browse_controller</name>
    <message>
        <source>高清预览结果身份不匹配</source>
        <translation>高畫質預覽結果身分不相符</translation>
    </message>
    <message>
        <source>高清预览结果为空</source>
        <translation>高畫質預覽結果為空</translation>
    </message>
    <message>
        <source>文件夹路径为空</source>
        <translation>資料夾路徑為空</translation>
    </message>
    <message>
        <source>文件夹枚举器抛出未知异常</source>
        <translation>資料夾列舉器擲回未知例外</translation>
    </message>
    <message>
        <source>目录枚举执行器提交时抛出未知异常</source>
        <translation>目錄列舉執行器提交時擲回未知例外</translation>
    </message>
    <message>
        <source>目录枚举任务未被执行器接受</source>
        <translation>目錄列舉工作未被執行器接受</translation>
    </message>
    <message>
        <source>高清预览 loader 抛出未知异常</source>
        <translation>高畫質預覽 loader 擲回未知例外</translation>
    </message>
    <message>
        <source>高清预览执行器提交时抛出未知异常</source>
        <translation>高畫質預覽執行器提交時擲回未知例外</translation>
    </message>
    <message>
        <source>高清预览任务未被执行器接受</source>
        <translation>高畫質預覽工作未被執行器接受</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/edit/qt_folder_browse_services</name>
    <message>
        <source>高清预览: %1（双击打开编辑）</source>
        <translation>高畫質預覽: %1（按兩下開啟編輯）</translation>
    </message>
    <message>
        <source>高清预览第 1 页，共 %1 页：%2（双击打开全部页面）</source>
        <translation>高畫質預覽第 1 頁，共 %1 頁：%2（按兩下開啟全部頁面）</translation>
    </message>
    <message>
        <source>文件夹不存在或路径无效：%1</source>
        <translation>資料夾不存在或路徑無效：%1</translation>
    </message>
    <message>
        <source>高清预览任务身份或取消令牌无效</source>
        <translation>高畫質預覽工作身分或取消權杖無效</translation>
    </message>
    <message>
        <source>无法读取文件首页预览</source>
        <translation>無法讀取檔案首頁預覽</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/image_edit_executor</name>
    <message>
        <source>图像执行网关已经停止</source>
        <translation>影像執行閘道已經停止</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/image_tool_run</name>
    <message>
        <source>未识别到唯一且边界可靠的单页，已保留完整原图</source>
        <translation>未辨識到唯一且邊界可靠的單頁，已保留完整原圖</translation>
    </message>
    <message>
        <source>图像执行网关缺少资产仓库</source>
        <translation>影像執行閘道缺少資產倉庫</translation>
    </message>
    <message>
        <source>图像执行请求缺少完整任务身份或输入资产</source>
        <translation>影像執行要求缺少完整的工作身分或輸入資產</translation>
    </message>
    <message>
        <source>图像执行范围或预览标记与任务类型不一致</source>
        <translation>影像執行範圍或預覽標記與工作類型不一致</translation>
    </message>
    <message>
        <source>工具没有注册到图像编辑控制器</source>
        <translation>工具沒有註冊到影像編輯控制器</translation>
    </message>
    <message>
        <source>该工具的页面元数据结果尚未接入，已拒绝执行</source>
        <translation>該工具的頁面中繼資料結果尚未接入，已拒絕執行</translation>
    </message>
    <message>
        <source>该工具尚未提供可验证的真实几何映射，已拒绝执行</source>
        <translation>該工具尚未提供可驗證的真實幾何對應，已拒絕執行</translation>
    </message>
    <message>
        <source>类型化工具无法映射到真实图像引擎</source>
        <translation>型別化工具無法對應到真實影像引擎</translation>
    </message>
    <message>
        <source>无法读取图像编辑输入资产</source>
        <translation>無法讀取影像編輯輸入資產</translation>
    </message>
    <message>
        <source>图像编辑资产的实际尺寸与捕获元数据不一致</source>
        <translation>影像編輯資產的實際尺寸與擷取的中繼資料不一致</translation>
    </message>
    <message>
        <source>图像编辑预览代理尺寸无效</source>
        <translation>影像編輯預覽代理尺寸無效</translation>
    </message>
    <message>
        <source>无法生成图像工具预览代理</source>
        <translation>無法產生影像工具預覽代理</translation>
    </message>
    <message>
        <source>真实图像算法没有产生有效输出</source>
        <translation>真實影像演算法沒有產生有效輸出</translation>
    </message>
    <message>
        <source>真实图像算法返回的几何映射与输入输出画布不一致</source>
        <translation>真實影像演算法傳回的幾何對應與輸入輸出畫布不一致</translation>
    </message>
    <message>
        <source>PixelOnly 工具改变了图像尺寸，输出未提交</source>
        <translation>PixelOnly 工具改變了影像尺寸，輸出未提交</translation>
    </message>
    <message>
        <source>无法无损保存图像编辑输出</source>
        <translation>無法無損儲存影像編輯輸出</translation>
    </message>
    <message>
        <source>无法接管图像编辑输出资产</source>
        <translation>無法接管影像編輯輸出資產</translation>
    </message>
    <message>
        <source>无法回收未移交的图像输出资产</source>
        <translation>無法回收未移交的影像輸出資產</translation>
    </message>
    <message>
        <source>智能增强未能运行，页面保持原样：%1</source>
        <translation>智慧增強未能執行，頁面保持原樣：%1</translation>
    </message>
    <message>
        <source>图像工具运行时发生异常，页面未改变</source>
        <translation>影像工具執行時發生例外，頁面未改變</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/workspace_document_loader_gateway</name>
    <message>
        <source>首屏页面物化失败</source>
        <translation>首屏頁面實體化失敗</translation>
    </message>
    <message>
        <source>无法发布首屏无损图像资产</source>
        <translation>無法發佈首屏無損影像資產</translation>
    </message>
    <message>
        <source>无法接管首屏图像资产引用</source>
        <translation>無法接管首屏影像資產參照</translation>
    </message>
    <message>
        <source>缺少图像资产仓库</source>
        <translation>缺少影像資產倉庫</translation>
    </message>
    <message>
        <source>图片序列不包含可读取文件</source>
        <translation>圖片序列不包含可讀取的檔案</translation>
    </message>
    <message>
        <source>图片序列文件不存在：%1</source>
        <translation>圖片序列檔案不存在：%1</translation>
    </message>
    <message>
        <source>无法识别图片序列文件：%1</source>
        <translation>無法辨識圖片序列檔案：%1</translation>
    </message>
    <message>
        <source>无法定位首屏图片来源</source>
        <translation>無法定位首屏圖片來源</translation>
    </message>
    <message>
        <source>无法识别文档来源</source>
        <translation>無法辨識文件來源</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/executors/workspace_materialization_executor</name>
    <message>
        <source>无法回收未移交的页面资产</source>
        <translation>無法回收未移交的頁面資產</translation>
    </message>
    <message>
        <source>无法识别页面来源格式</source>
        <translation>無法辨識頁面來源格式</translation>
    </message>
    <message>
        <source>页面来源缺少有效格式身份</source>
        <translation>頁面來源缺少有效的格式身分</translation>
    </message>
    <message>
        <source>页面物化执行器缺少资产仓库</source>
        <translation>頁面實體化執行器缺少資產倉庫</translation>
    </message>
    <message>
        <source>页面物化任务缺少完整稳定身份</source>
        <translation>頁面實體化工作缺少完整的穩定身分</translation>
    </message>
    <message>
        <source>页面物化已取消</source>
        <translation>頁面實體化已取消</translation>
    </message>
    <message>
        <source>无法恢复页面来源描述</source>
        <translation>無法還原頁面來源描述</translation>
    </message>
    <message>
        <source>页面预览生成失败</source>
        <translation>頁面預覽產生失敗</translation>
    </message>
    <message>
        <source>页面解码或渲染失败</source>
        <translation>頁面解碼或轉譯失敗</translation>
    </message>
    <message>
        <source>无法无损发布页面资产</source>
        <translation>無法無損發佈頁面資產</translation>
    </message>
    <message>
        <source>无法接管页面资产引用</source>
        <translation>無法接管頁面資產參照</translation>
    </message>
    <message>
        <source>页面物化异常：%1</source>
        <translation>頁面實體化異常：%1</translation>
    </message>
    <message>
        <source>页面物化发生未知异常</source>
        <translation>頁面實體化發生未知例外</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade</name>
    <message>
        <source>工作区资产仓库不能为空</source>
        <translation>工作區資產倉庫不能為空</translation>
    </message>
    <message>
        <source>工作区门面缺少资产仓库</source>
        <translation>工作區門面缺少資產倉庫</translation>
    </message>
    <message>
        <source>工作区门面缺少文档 loader</source>
        <translation>工作區門面缺少文件 loader</translation>
    </message>
    <message>
        <source>工作区门面缺少打开任务执行器</source>
        <translation>工作區門面缺少開啟工作執行器</translation>
    </message>
    <message>
        <source>工作区门面缺少页面物化执行器</source>
        <translation>工作區門面缺少頁面實體化執行器</translation>
    </message>
    <message>
        <source>工作区门面缺少图像任务执行器</source>
        <translation>工作區門面缺少影像工作執行器</translation>
    </message>
    <message>
        <source>识别网关和任务执行器必须成对注入</source>
        <translation>辨識閘道和工作執行器必須成對注入</translation>
    </message>
    <message>
        <source>工作区门面缺少输出网关</source>
        <translation>工作區門面缺少輸出閘道</translation>
    </message>
    <message>
        <source>工作区门面需要有效的 Qt 应用事件循环</source>
        <translation>工作區門面需要有效的 Qt 應用程式事件迴圈</translation>
    </message>
    <message>
        <source>工作区门面必须在 Qt 应用线程创建</source>
        <translation>工作區門面必須在 Qt 應用程式執行緒建立</translation>
    </message>
    <message>
        <source>工作区门面依赖不完整</source>
        <translation>工作區門面的相依元件不完整</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_annotations</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>标注请求缺少完整的工作区或页面身份</source>
        <translation>註解要求缺少完整的工作區或頁面身分</translation>
    </message>
    <message>
        <source>标注历史名称不能为空</source>
        <translation>註解歷史名稱不能為空</translation>
    </message>
    <message>
        <source>新贴纸或光栅像素必须先完成无损资产准备</source>
        <translation>新貼圖或點陣像素必須先完成無損資產準備</translation>
    </message>
    <message>
        <source>标注请求所属工作区已经变化</source>
        <translation>註解要求所屬的工作區已經變更</translation>
    </message>
    <message>
        <source>当前文档为只读模式，不能修改标注</source>
        <translation>目前文件為唯讀模式，不能修改註解</translation>
    </message>
    <message>
        <source>标注目标页面已经不存在</source>
        <translation>註解目標頁面已經不存在</translation>
    </message>
    <message>
        <source>标注目标页图像 revision 已变化</source>
        <translation>註解目標頁影像 revision 已變更</translation>
    </message>
    <message>
        <source>标注目标页缺少有效像素尺寸</source>
        <translation>註解目標頁缺少有效的像素尺寸</translation>
    </message>
    <message>
        <source>标注画布尺寸与目标页像素尺寸不一致</source>
        <translation>註解畫布尺寸與目標頁像素尺寸不一致</translation>
    </message>
    <message>
        <source>标注身份不能为空</source>
        <translation>註解身分不能為空</translation>
    </message>
    <message>
        <source>同一标注层不能包含重复的 AnnotationId</source>
        <translation>同一註解層不能包含重複的 AnnotationId</translation>
    </message>
    <message>
        <source>标注形状数据无效</source>
        <translation>註解形狀資料無效</translation>
    </message>
    <message>
        <source>提交标注命令失败</source>
        <translation>提交註解命令失敗</translation>
    </message>
    <message>
        <source>标注资产仓库不可用</source>
        <translation>註解資產倉庫無法使用</translation>
    </message>
    <message>
        <source>标注资产准备缺少页面元数据</source>
        <translation>註解資產準備缺少頁面中繼資料</translation>
    </message>
    <message>
        <source>标注资产准备没有新图像输入</source>
        <translation>註解資產準備沒有新的影像輸入</translation>
    </message>
    <message>
        <source>新标注图像缺少稳定 ID 或像素</source>
        <translation>新註解影像缺少穩定 ID 或像素</translation>
    </message>
    <message>
        <source>新标注图像包含重复 AnnotationId</source>
        <translation>新註解影像包含重複的 AnnotationId</translation>
    </message>
    <message>
        <source>标注层包含空或重复 AnnotationId</source>
        <translation>註解層包含空白或重複的 AnnotationId</translation>
    </message>
    <message>
        <source>新贴纸或光栅标注缺少有效图像像素</source>
        <translation>新貼圖或點陣註解缺少有效的影像像素</translation>
    </message>
    <message>
        <source>已有内容资产的标注不能重复提交新图像像素</source>
        <translation>已有內容資產的註解不能重複提交新影像像素</translation>
    </message>
    <message>
        <source>贴纸或光栅标注数据无效</source>
        <translation>貼圖或點陣註解資料無效</translation>
    </message>
    <message>
        <source>纯矢量或文字标注不能携带新图像像素</source>
        <translation>純向量或文字註解不能攜帶新影像像素</translation>
    </message>
    <message>
        <source>新标注图像没有对应的贴纸或光栅 shape</source>
        <translation>新註解影像沒有對應的貼圖或點陣 shape</translation>
    </message>
    <message>
        <source>无法接管标注图像资产引用</source>
        <translation>無法接管註解影像資產參照</translation>
    </message>
    <message>
        <source>无法无损保存标注图像资产</source>
        <translation>無法無損儲存註解影像資產</translation>
    </message>
    <message>
        <source>无损入库后的标注形状仍不完整</source>
        <translation>無損入庫後的註解形狀仍不完整</translation>
    </message>
    <message>
        <source>标注资产与工作区不属于同一仓库</source>
        <translation>註解資產與工作區不屬於同一個倉庫</translation>
    </message>
    <message>
        <source>标注资产准备期间目标页面已经变化</source>
        <translation>註解資產準備期間目標頁面已經變更</translation>
    </message>
    <message>
        <source>编辑工作区门面已经失效</source>
        <translation>編輯工作區門面已經失效</translation>
    </message>
    <message>
        <source>标注目标页面尚未准备完成或已经变化</source>
        <translation>註解目標頁面尚未準備完成或已經變更</translation>
    </message>
    <message>
        <source>已有图像标注正在保存，请稍候</source>
        <translation>已有影像註解正在儲存，請稍候</translation>
    </message>
    <message>
        <source>无法登记图像标注资产任务</source>
        <translation>無法登記影像註解資產工作</translation>
    </message>
    <message>
        <source>标注资产任务没有返回结果</source>
        <translation>註解資產工作沒有傳回結果</translation>
    </message>
    <message>
        <source>标注图像资产提交失败</source>
        <translation>註解影像資產提交失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_batch</name>
    <message>
        <source>文档批处理控制器不可用</source>
        <translation>文件批次處理控制器無法使用</translation>
    </message>
    <message>
        <source>扫描会话仍在追加页面，暂不能执行整本文档批处理</source>
        <translation>掃描工作階段仍在追加頁面，暫時不能執行整份文件批次處理</translation>
    </message>
    <message>
        <source>采集会话仍有页面正在补齐，暂不能执行整本文档批处理</source>
        <translation>擷取工作階段仍有頁面正在補齊，暫時不能執行整份文件批次處理</translation>
    </message>
    <message>
        <source>文档批处理任务未能启动</source>
        <translation>文件批次處理工作未能啟動</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_capture_save</name>
    <message>
        <source>采集页面保存服务不可用</source>
        <translation>擷取頁面儲存服務無法使用</translation>
    </message>
    <message>
        <source>当前已有保存或导出任务正在执行</source>
        <translation>目前已有儲存或匯出工作正在執行</translation>
    </message>
    <message>
        <source>当前采集页面暂时不能覆盖保存</source>
        <translation>目前擷取頁面暫時不能覆寫儲存</translation>
    </message>
    <message>
        <source>采集页面图片不存在：%1</source>
        <translation>擷取頁面圖片不存在：%1</translation>
    </message>
    <message>
        <source>采集页面图片为只读，无法覆盖：%1</source>
        <translation>擷取頁面圖片為唯讀，無法覆寫：%1</translation>
    </message>
    <message>
        <source>等待采集页面保存完成</source>
        <translation>等待擷取頁面儲存完成</translation>
    </message>
    <message>
        <source>无法捕获采集页保存快照</source>
        <translation>無法取得擷取頁的儲存快照</translation>
    </message>
    <message>
        <source>无法登记采集页保存任务</source>
        <translation>無法登記擷取頁儲存工作</translation>
    </message>
    <message>
        <source>采集页保存请求未被接受</source>
        <translation>擷取頁儲存要求未被接受</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_export</name>
    <message>
        <source>目录图片覆盖请求的来源、页面或版本无效</source>
        <translation>目錄圖片覆寫要求的來源、頁面或版本無效</translation>
    </message>
    <message>
        <source>目录图片覆盖请求包含失效或重复页面</source>
        <translation>目錄圖片覆寫要求包含失效或重複的頁面</translation>
    </message>
    <message>
        <source>工作区导出协调器不可用</source>
        <translation>工作區匯出協調器無法使用</translation>
    </message>
    <message>
        <source>当前没有可导出的编辑工作区</source>
        <translation>目前沒有可匯出的編輯工作區</translation>
    </message>
    <message>
        <source>当前已有导出任务正在执行</source>
        <translation>目前已有匯出工作正在執行</translation>
    </message>
    <message>
        <source>当前已有保存或导出任务正在执行</source>
        <translation>目前已有儲存或匯出工作正在執行</translation>
    </message>
    <message>
        <source>导出请求属于旧工作区或旧代际</source>
        <translation>匯出要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>导出所需页面仍在后台准备，请稍后重试</source>
        <translation>匯出所需的頁面仍在背景準備，請稍後再試一次</translation>
    </message>
    <message>
        <source>无法捕获完整的导出快照</source>
        <translation>無法取得完整的匯出快照</translation>
    </message>
    <message>
        <source>导出预览后的文档内容已更新，请重新确认</source>
        <translation>匯出預覽後的文件內容已更新，請重新確認</translation>
    </message>
    <message>
        <source>无法登记导出任务</source>
        <translation>無法登記匯出工作</translation>
    </message>
    <message>
        <source>导出请求未被接受</source>
        <translation>匯出要求未被接受</translation>
    </message>
    <message>
        <source>用户取消了保存</source>
        <translation>使用者取消了儲存</translation>
    </message>
    <message>
        <source>采集会话页面版本更新失败</source>
        <translation>擷取工作階段頁面版本更新失敗</translation>
    </message>
    <message>
        <source>采集页图片覆盖保存失败</source>
        <translation>擷取頁圖片覆寫儲存失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_history</name>
    <message>
        <source>当前没有可撤销的编辑</source>
        <translation>目前沒有可復原的編輯</translation>
    </message>
    <message>
        <source>撤销失败</source>
        <translation>復原失敗</translation>
    </message>
    <message>
        <source>当前没有可恢复的编辑</source>
        <translation>目前沒有可重做的編輯</translation>
    </message>
    <message>
        <source>恢复失败</source>
        <translation>重做失敗</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>恢复初始状态失败</source>
        <translation>還原初始狀態失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_image_edit</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>图像编辑请求属于旧工作区或旧代际</source>
        <translation>影像編輯要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>图像编辑目标页或像素 revision 已失效</source>
        <translation>影像編輯目標頁或像素 revision 已失效</translation>
    </message>
    <message>
        <source>图像编辑请求的工具或参数无效</source>
        <translation>影像編輯要求的工具或參數無效</translation>
    </message>
    <message>
        <source>图像预览控制器不可用</source>
        <translation>影像預覽控制器無法使用</translation>
    </message>
    <message>
        <source>图像预览请求没有声明 previewRequested</source>
        <translation>影像預覽要求沒有宣告 previewRequested</translation>
    </message>
    <message>
        <source>图像预览任务未能启动</source>
        <translation>影像預覽工作未能啟動</translation>
    </message>
    <message>
        <source>图像应用控制器不可用</source>
        <translation>影像套用控制器無法使用</translation>
    </message>
    <message>
        <source>正式图像应用不能携带预览标记</source>
        <translation>正式影像套用不能攜帶預覽標記</translation>
    </message>
    <message>
        <source>图像应用任务未能启动</source>
        <translation>影像套用工作未能啟動</translation>
    </message>
    <message>
        <source>当前没有可读取的图像预览</source>
        <translation>目前沒有可讀取的影像預覽</translation>
    </message>
    <message>
        <source>框选结果属于旧工作区或旧代际</source>
        <translation>框選結果屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>框选结果目标页或像素 revision 已失效</source>
        <translation>框選結果目標頁或像素 revision 已失效</translation>
    </message>
    <message>
        <source>框选结果为空或改变了页面像素尺寸</source>
        <translation>框選結果為空或改變了頁面像素尺寸</translation>
    </message>
    <message>
        <source>框选结果缺少历史名称</source>
        <translation>框選結果缺少歷史名稱</translation>
    </message>
    <message>
        <source>框选结果未能提交</source>
        <translation>框選結果未能提交</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_insert</name>
    <message>
        <source>采集会话资产移交无效</source>
        <translation>擷取工作階段資產移交無效</translation>
    </message>
    <message>
        <source>插入页面</source>
        <translation>插入頁面</translation>
    </message>
    <message>
        <source>未读取到可插入页面</source>
        <translation>未讀取到可插入的頁面</translation>
    </message>
    <message>
        <source>没有可插入的图像</source>
        <translation>沒有可插入的影像</translation>
    </message>
    <message>
        <source>插入图像包含空页面</source>
        <translation>插入影像包含空白頁面</translation>
    </message>
    <message>
        <source>没有有效的插入文件或分辨率</source>
        <translation>沒有有效的插入檔案或解析度</translation>
    </message>
    <message>
        <source>插入文件路径不能为空</source>
        <translation>插入檔案路徑不能為空</translation>
    </message>
    <message>
        <source>采集会话移交无效</source>
        <translation>擷取工作階段移交無效</translation>
    </message>
    <message>
        <source>采集会话没有可插入页面</source>
        <translation>擷取工作階段沒有可插入的頁面</translation>
    </message>
    <message>
        <source>无法写入插页无损图像资产</source>
        <translation>無法寫入插頁的無損影像資產</translation>
    </message>
    <message>
        <source>无法接管插页图像资产引用</source>
        <translation>無法接管插頁影像資產參照</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>插页请求所属工作区已经失效</source>
        <translation>插頁要求所屬的工作區已經失效</translation>
    </message>
    <message>
        <source>当前文档不允许插入页面</source>
        <translation>目前文件不允許插入頁面</translation>
    </message>
    <message>
        <source>插入位置对应的页面已经不存在</source>
        <translation>插入位置對應的頁面已經不存在</translation>
    </message>
    <message>
        <source>已有插页任务正在处理</source>
        <translation>已有插頁工作正在處理</translation>
    </message>
    <message>
        <source>无法登记插页任务</source>
        <translation>無法登記插頁工作</translation>
    </message>
    <message>
        <source>插入页面失败</source>
        <translation>插入頁面失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_materialization</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>目标页面已不存在或身份无效</source>
        <translation>目標頁面已不存在或身分無效</translation>
    </message>
    <message>
        <source>当前没有可准备的编辑工作区</source>
        <translation>目前沒有可準備的編輯工作區</translation>
    </message>
    <message>
        <source>当前没有可准备的输出页面</source>
        <translation>目前沒有可準備的輸出頁面</translation>
    </message>
    <message>
        <source>输出页面缺少可重新物化的稳定来源</source>
        <translation>輸出頁面缺少可重新實體化的穩定來源</translation>
    </message>
    <message>
        <source>没有选择需要准备的输出页面</source>
        <translation>沒有選擇需要準備的輸出頁面</translation>
    </message>
    <message>
        <source>输出选页包含空或重复 PageId</source>
        <translation>輸出選頁包含空白或重複的 PageId</translation>
    </message>
    <message>
        <source>所选输出页面已经不存在</source>
        <translation>所選輸出頁面已經不存在</translation>
    </message>
    <message>
        <source>所选输出页面缺少可重新物化的稳定来源</source>
        <translation>所選輸出頁面缺少可重新實體化的穩定來源</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_open</name>
    <message>
        <source>采集会话移交无效</source>
        <translation>擷取工作階段移交無效</translation>
    </message>
    <message>
        <source>编辑器正在保存或导出，暂时不能打开采集会话</source>
        <translation>編輯器正在儲存或匯出，暫時不能開啟擷取工作階段</translation>
    </message>
    <message>
        <source>采集会话与编辑器没有共用图像资产仓</source>
        <translation>擷取工作階段與編輯器沒有共用影像資產倉庫</translation>
    </message>
    <message>
        <source>采集会话没有页面</source>
        <translation>擷取工作階段沒有頁面</translation>
    </message>
    <message>
        <source>无法打开采集会话</source>
        <translation>無法開啟擷取工作階段</translation>
    </message>
    <message>
        <source>当前编辑工作区不是该采集会话</source>
        <translation>目前的編輯工作區不是該擷取工作階段</translation>
    </message>
    <message>
        <source>采集会话资产仓已经失效</source>
        <translation>擷取工作階段資產倉庫已經失效</translation>
    </message>
    <message>
        <source>新采集页的资产租约不完整</source>
        <translation>新擷取頁的資產租約不完整</translation>
    </message>
    <message>
        <source>无法追加新采集页</source>
        <translation>無法追加新擷取頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_output</name>
    <message>
        <source>选页打印请求没有目标页面</source>
        <translation>選頁列印要求沒有目標頁面</translation>
    </message>
    <message>
        <source>打印页面版本与 PageId 数量不一致</source>
        <translation>列印頁面版本與 PageId 數量不一致</translation>
    </message>
    <message>
        <source>打印请求包含空或重复 PageId</source>
        <translation>列印要求包含空白或重複的 PageId</translation>
    </message>
    <message>
        <source>打印目标页面已不存在</source>
        <translation>列印目標頁面已不存在</translation>
    </message>
    <message>
        <source>打印目标页面像素版本已更新</source>
        <translation>列印目標頁面像素版本已更新</translation>
    </message>
    <message>
        <source>当前没有可输出的编辑工作区</source>
        <translation>目前沒有可輸出的編輯工作區</translation>
    </message>
    <message>
        <source>输出页面请求属于旧工作区或旧代际</source>
        <translation>輸出頁面要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>输出所需页面仍在后台准备，请稍后重试</source>
        <translation>輸出所需的頁面仍在背景準備，請稍後再試一次</translation>
    </message>
    <message>
        <source>无法捕获完整的输出快照</source>
        <translation>無法取得完整的輸出快照</translation>
    </message>
    <message>
        <source>当前没有可打印的编辑工作区</source>
        <translation>目前沒有可列印的編輯工作區</translation>
    </message>
    <message>
        <source>打印请求属于旧工作区或旧代际</source>
        <translation>列印要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>打印快照捕获范围无效</source>
        <translation>列印快照擷取範圍無效</translation>
    </message>
    <message>
        <source>打印所需页面仍在后台准备，请稍后重试</source>
        <translation>列印所需的頁面仍在背景準備，請稍後再試一次</translation>
    </message>
    <message>
        <source>无法捕获完整的打印快照</source>
        <translation>無法取得完整的列印快照</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_page_order</name>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>当前文档不允许调整页序</source>
        <translation>目前文件不允許調整頁序</translation>
    </message>
    <message>
        <source>移动页面</source>
        <translation>移動頁面</translation>
    </message>
    <message>
        <source>移动页面失败</source>
        <translation>移動頁面失敗</translation>
    </message>
    <message>
        <source>当前文档不允许删除页面</source>
        <translation>目前文件不允許刪除頁面</translation>
    </message>
    <message>
        <source>删除页面</source>
        <translation>刪除頁面</translation>
    </message>
    <message>
        <source>批量删除页面</source>
        <translation>批次刪除頁面</translation>
    </message>
    <message>
        <source>删除页面失败</source>
        <translation>刪除頁面失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_page_structure</name>
    <message>
        <source>派生页面图像无效</source>
        <translation>衍生頁面影像無效</translation>
    </message>
    <message>
        <source>无法接管页面结构资产引用</source>
        <translation>無法接管頁面結構資產參照</translation>
    </message>
    <message>
        <source>无法写入页面结构无损资产</source>
        <translation>無法寫入頁面結構無損資產</translation>
    </message>
    <message>
        <source>无法读取待拆分页面图像</source>
        <translation>無法讀取待拆分的頁面影像</translation>
    </message>
    <message>
        <source>无法生成拆分页图像</source>
        <translation>無法產生拆分頁影像</translation>
    </message>
    <message>
        <source>无法安全映射拆分页标注</source>
        <translation>無法安全對應拆分頁的註解</translation>
    </message>
    <message>
        <source>无法读取待合并页面图像</source>
        <translation>無法讀取待合併的頁面影像</translation>
    </message>
    <message>
        <source>无法生成合并页面图像</source>
        <translation>無法產生合併頁面影像</translation>
    </message>
    <message>
        <source>无法安全映射合并页面标注</source>
        <translation>無法安全對應合併頁面的註解</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>页面拆分方向无效</source>
        <translation>頁面拆分方向無效</translation>
    </message>
    <message>
        <source>页面拆分请求所属工作区已经失效</source>
        <translation>頁面拆分要求所屬的工作區已經失效</translation>
    </message>
    <message>
        <source>当前文档不允许拆分页面</source>
        <translation>目前文件不允許拆分頁面</translation>
    </message>
    <message>
        <source>待拆分页面尚未准备完成或像素已变化</source>
        <translation>待拆分頁面尚未準備完成或像素已變更</translation>
    </message>
    <message>
        <source>页面拆分引导线无效</source>
        <translation>頁面拆分引導線無效</translation>
    </message>
    <message>
        <source>页面拆分位置无效</source>
        <translation>頁面拆分位置無效</translation>
    </message>
    <message>
        <source>分割位置过于靠边，请把虚线拖回页面中间一些再确认</source>
        <translation>分割位置過於靠邊，請把虛線拖回頁面中間一些再確認</translation>
    </message>
    <message>
        <source>已有页面结构任务正在处理</source>
        <translation>已有頁面結構工作正在處理</translation>
    </message>
    <message>
        <source>无法保护待拆分页面资产</source>
        <translation>無法保護待拆分頁面的資產</translation>
    </message>
    <message>
        <source>无法登记页面拆分任务</source>
        <translation>無法登記頁面拆分工作</translation>
    </message>
    <message>
        <source>页面合并方向无效</source>
        <translation>頁面合併方向無效</translation>
    </message>
    <message>
        <source>页面合并请求所属工作区已经失效</source>
        <translation>頁面合併要求所屬的工作區已經失效</translation>
    </message>
    <message>
        <source>当前文档不允许合并页面</source>
        <translation>目前文件不允許合併頁面</translation>
    </message>
    <message>
        <source>请选择两个不同页面进行合并</source>
        <translation>請選擇兩個不同的頁面進行合併</translation>
    </message>
    <message>
        <source>待合并页面尚未准备完成或像素已变化</source>
        <translation>待合併頁面尚未準備完成或像素已變更</translation>
    </message>
    <message>
        <source>无法保护待合并页面资产</source>
        <translation>無法保護待合併頁面的資產</translation>
    </message>
    <message>
        <source>无法登记页面合并任务</source>
        <translation>無法登記頁面合併工作</translation>
    </message>
    <message>
        <source>左右合并页面</source>
        <translation>左右合併頁面</translation>
    </message>
    <message>
        <source>上下合并页面</source>
        <translation>上下合併頁面</translation>
    </message>
    <message>
        <source>左右分割页面</source>
        <translation>左右分割頁面</translation>
    </message>
    <message>
        <source>上下分割页面</source>
        <translation>上下分割頁面</translation>
    </message>
    <message>
        <source>页面结构任务结果不完整</source>
        <translation>頁面結構工作結果不完整</translation>
    </message>
    <message>
        <source>页面结构命令提交失败</source>
        <translation>頁面結構命令提交失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_recognition</name>
    <message>
        <source>识别控制器不可用</source>
        <translation>辨識控制器無法使用</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>识别请求属于旧工作区或旧代际</source>
        <translation>辨識要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>识别目标页或像素 revision 已失效</source>
        <translation>辨識目標頁或像素 revision 已失效</translation>
    </message>
    <message>
        <source>识别图像为空</source>
        <translation>辨識影像為空</translation>
    </message>
    <message>
        <source>识别图像与目标页面不匹配</source>
        <translation>辨識影像與目標頁面不相符</translation>
    </message>
    <message>
        <source>空白页检测控制器不可用</source>
        <translation>空白頁偵測控制器無法使用</translation>
    </message>
    <message>
        <source>空白页检测请求属于旧工作区或旧代际</source>
        <translation>空白頁偵測要求屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>空白页检测请求的工具或页面集合无效</source>
        <translation>空白頁偵測要求的工具或頁面集合無效</translation>
    </message>
    <message>
        <source>空白页检测缺少类型化删除强度参数</source>
        <translation>空白頁偵測缺少型別化的刪除強度參數</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_rectification</name>
    <message>
        <source>自动展平任务依赖不完整</source>
        <translation>自動展平工作的相依元件不完整</translation>
    </message>
    <message>
        <source>无法读取自动展平源图</source>
        <translation>無法讀取自動展平的來源影像</translation>
    </message>
    <message>
        <source>未能安全生成多个展平页面</source>
        <translation>未能安全產生多個展平頁面</translation>
    </message>
    <message>
        <source>无法无损保存自动展平页面</source>
        <translation>無法無損儲存自動展平頁面</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>自动展平执行器不可用</source>
        <translation>自動展平執行器無法使用</translation>
    </message>
    <message>
        <source>自动展平页面处理方式无效</source>
        <translation>自動展平頁面處理方式無效</translation>
    </message>
    <message>
        <source>自动展平请求所属工作区已经失效</source>
        <translation>自動展平要求所屬的工作區已經失效</translation>
    </message>
    <message>
        <source>当前文档不允许自动展平</source>
        <translation>目前文件不允許自動展平</translation>
    </message>
    <message>
        <source>自动展平目标页或像素版本已经失效</source>
        <translation>自動展平目標頁或像素版本已經失效</translation>
    </message>
    <message>
        <source>已有页面结构任务正在处理</source>
        <translation>已有頁面結構工作正在處理</translation>
    </message>
    <message>
        <source>无法保护自动展平源图资产</source>
        <translation>無法保護自動展平來源影像資產</translation>
    </message>
    <message>
        <source>无法登记自动展平任务</source>
        <translation>無法登記自動展平工作</translation>
    </message>
    <message>
        <source>自动展平并插入页面</source>
        <translation>自動展平並插入頁面</translation>
    </message>
    <message>
        <source>自动展平并替换原图</source>
        <translation>自動展平並取代原圖</translation>
    </message>
    <message>
        <source>自动展平页面提交失败</source>
        <translation>自動展平頁面提交失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_safe_leave</name>
    <message>
        <source>安全离开编排不可用</source>
        <translation>安全離開協調無法使用</translation>
    </message>
    <message>
        <source>安全离开动作无效</source>
        <translation>安全離開動作無效</translation>
    </message>
    <message>
        <source>已有安全离开请求正在等待结果</source>
        <translation>已有安全離開要求正在等待結果</translation>
    </message>
    <message>
        <source>正在打开的文档无法安全取消</source>
        <translation>正在開啟的文件無法安全取消</translation>
    </message>
    <message>
        <source>取消打开期间又启动了新的打开任务</source>
        <translation>取消開啟期間又啟動了新的開啟工作</translation>
    </message>
    <message>
        <source>当前保存任务不属于可复用的普通保存</source>
        <translation>目前的儲存工作不屬於可重複使用的一般儲存</translation>
    </message>
    <message>
        <source>提示期间编辑工作区已经切换</source>
        <translation>提示期間編輯工作區已經切換</translation>
    </message>
    <message>
        <source>安全离开提示返回了无效选择</source>
        <translation>安全離開提示傳回了無效的選擇</translation>
    </message>
    <message>
        <source>用户取消了安全离开</source>
        <translation>使用者取消了安全離開</translation>
    </message>
    <message>
        <source>离开前保存未能启动</source>
        <translation>離開前的儲存未能啟動</translation>
    </message>
    <message>
        <source>保存未完成，当前文档仍有未保存的更改</source>
        <translation>儲存未完成，目前文件仍有未儲存的變更</translation>
    </message>
    <message>
        <source>安全离开请求身份与保存任务不一致</source>
        <translation>安全離開要求身分與儲存工作不一致</translation>
    </message>
    <message>
        <source>保存结果属于已经失效的工作区</source>
        <translation>儲存結果屬於已經失效的工作區</translation>
    </message>
    <message>
        <source>保存结果与等待离开的快照不一致</source>
        <translation>儲存結果與等待離開的快照不一致</translation>
    </message>
    <message>
        <source>保存期间工作区再次发生修改</source>
        <translation>儲存期間工作區再次發生修改</translation>
    </message>
    <message>
        <source>保存未成功，不能离开当前工作区</source>
        <translation>儲存未成功，不能離開目前工作區</translation>
    </message>
    <message>
        <source>离开前的保存已中止，当前文档仍有未保存的更改</source>
        <translation>離開前的儲存已中止，目前文件仍有未儲存的變更</translation>
    </message>
    <message>
        <source>无法关闭当前编辑工作区</source>
        <translation>無法關閉目前的編輯工作區</translation>
    </message>
    <message>
        <source>安全离开结果属于已经失效的工作区</source>
        <translation>安全離開結果屬於已經失效的工作區</translation>
    </message>
    <message>
        <source>离开结果等待期间工作区再次发生修改</source>
        <translation>等待離開結果期間工作區再次發生修改</translation>
    </message>
    <message>
        <source>确认丢弃后工作区又发生了新的修改</source>
        <translation>確認捨棄後工作區又發生了新的修改</translation>
    </message>
    <message>
        <source>编辑工作区已经失效</source>
        <translation>編輯工作區已經失效</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_save</name>
    <message>
        <source>工作区输出控制器不可用</source>
        <translation>工作區輸出控制器無法使用</translation>
    </message>
    <message>
        <source>当前没有打开的编辑工作区</source>
        <translation>目前沒有開啟的編輯工作區</translation>
    </message>
    <message>
        <source>安全离开请求正在等待结果，不能重复保存</source>
        <translation>安全離開要求正在等待結果，不能重複儲存</translation>
    </message>
    <message>
        <source>当前已有保存任务正在运行</source>
        <translation>目前已有儲存工作正在執行</translation>
    </message>
    <message>
        <source>当前仍在打开、预览或应用图像，请稍候保存</source>
        <translation>目前仍在開啟、預覽或套用影像，請稍候再儲存</translation>
    </message>
    <message>
        <source>当前文档处于只读查看模式，不能覆盖保存</source>
        <translation>目前文件處於唯讀檢視模式，不能覆寫儲存</translation>
    </message>
    <message>
        <source>当前工作区缺少有效源路径或格式</source>
        <translation>目前工作區缺少有效的來源路徑或格式</translation>
    </message>
    <message>
        <source>无法启动当前来源保存任务</source>
        <translation>無法啟動目前來源的儲存工作</translation>
    </message>
    <message>
        <source>无法捕获完整的输出快照</source>
        <translation>無法取得完整的輸出快照</translation>
    </message>
    <message>
        <source>无法登记保存页面准备任务</source>
        <translation>無法登記儲存頁面準備工作</translation>
    </message>
    <message>
        <source>保存所需页面准备失败</source>
        <translation>儲存所需的頁面準備失敗</translation>
    </message>
    <message>
        <source>页面准备期间工作区发生修改，请重新保存</source>
        <translation>頁面準備期間工作區發生修改，請重新儲存</translation>
    </message>
    <message>
        <source>页面准备后仍无法捕获完整输出快照</source>
        <translation>頁面準備後仍無法取得完整的輸出快照</translation>
    </message>
    <message>
        <source>用户取消了保存</source>
        <translation>使用者取消了儲存</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/facade/edit_workspace_facade_view</name>
    <message>
        <source>采集会话保存服务不可用</source>
        <translation>擷取工作階段儲存服務無法使用</translation>
    </message>
    <message>
        <source>采集仍在进行或页面仍在处理；已就绪页面可以编辑，采集结束并完成自动保存后可保存</source>
        <translation>擷取仍在進行或頁面仍在處理；已就緒的頁面可以編輯，擷取結束並完成自動儲存後即可儲存</translation>
    </message>
    <message>
        <source>正在自动保存采集页面，完成后可保存</source>
        <translation>正在自動儲存擷取頁面，完成後即可儲存</translation>
    </message>
    <message>
        <source>页面已插入、删除或重新排序，不能覆盖原采集文件，请导出 PDF/OFD 或将图片另存到新文件夹</source>
        <translation>頁面已插入、刪除或重新排序，不能覆寫原擷取檔案，請匯出 PDF/OFD 或將圖片另存到新資料夾</translation>
    </message>
    <message>
        <source>采集文件尚未保存成功</source>
        <translation>擷取檔案尚未儲存成功</translation>
    </message>
    <message>
        <source>采集页面保存基线尚未就绪</source>
        <translation>擷取頁面儲存基準尚未就緒</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/images/image_read_service</name>
    <message>
        <source>缩略图尺寸无效</source>
        <translation>縮圖尺寸無效</translation>
    </message>
    <message>
        <source>缩略图生成失败</source>
        <translation>縮圖產生失敗</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>影像讀取失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/output/output_page_composition</name>
    <message>
        <source>无法读取标注图像资产</source>
        <translation>無法讀取註解影像資產</translation>
    </message>
    <message>
        <source>输出页面的身份或图像元数据无效</source>
        <translation>輸出頁面的身分或影像中繼資料無效</translation>
    </message>
    <message>
        <source>无法读取输出页面基础图像</source>
        <translation>無法讀取輸出頁面的基礎影像</translation>
    </message>
    <message>
        <source>基础图像尺寸与输出快照不一致</source>
        <translation>基礎影像尺寸與輸出快照不一致</translation>
    </message>
    <message>
        <source>标注画布尺寸与输出页面不一致</source>
        <translation>註解畫布尺寸與輸出頁面不一致</translation>
    </message>
    <message>
        <source>无法创建输出页面绘制上下文</source>
        <translation>無法建立輸出頁面的繪製內容</translation>
    </message>
    <message>
        <source>输出标注 %1 无效</source>
        <translation>輸出註解 %1 無效</translation>
    </message>
    <message>
        <source>输出标注 %1 绘制失败：%2</source>
        <translation>輸出註解 %1 繪製失敗：%2</translation>
    </message>
    <message>
        <source>输出快照与请求身份不一致</source>
        <translation>輸出快照與要求身分不一致</translation>
    </message>
    <message>
        <source>输出页面预览尺寸无效</source>
        <translation>輸出頁面預覽尺寸無效</translation>
    </message>
    <message>
        <source>无法合成输出页面可见内容</source>
        <translation>無法合成輸出頁面的可見內容</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/output/workspace_output_gateway</name>
    <message>
        <source>%1保存已取消，源文件未发布</source>
        <translation>%1儲存已取消，來源檔案未發布</translation>
    </message>
    <message>
        <source>无法原子发布 %1 源文件</source>
        <translation>無法以不可分割的方式發布 %1 來源檔案</translation>
    </message>
    <message>
        <source>%1 第 %2 页合成尺寸与输出快照不一致</source>
        <translation>%1 第 %2 頁合成尺寸與輸出快照不一致</translation>
    </message>
    <message>
        <source>无法编码 %1 暂存文件</source>
        <translation>無法編碼 %1 暫存檔案</translation>
    </message>
    <message>
        <source>单图片</source>
        <translation>單張影像</translation>
    </message>
    <message>
        <source>无法合成单图片页面的可见内容</source>
        <translation>無法合成單張影像頁面的可見內容</translation>
    </message>
    <message>
        <source>合成图片尺寸与输出快照不一致</source>
        <translation>合成影像尺寸與輸出快照不一致</translation>
    </message>
    <message>
        <source>无法原子写回单图片源文件</source>
        <translation>無法以不可分割的方式寫回單張影像來源檔案</translation>
    </message>
    <message>
        <source>工作区保存网关缺少图像资产仓库</source>
        <translation>工作區儲存閘道缺少影像資產倉庫</translation>
    </message>
    <message>
        <source>工作区保存缺少不可变输出快照</source>
        <translation>工作區儲存缺少不可變的輸出快照</translation>
    </message>
    <message>
        <source>工作区保存缺少共享取消令牌</source>
        <translation>工作區儲存缺少共用的取消權杖</translation>
    </message>
    <message>
        <source>工作区保存网关只接受覆盖保存请求</source>
        <translation>工作區儲存閘道只接受覆寫儲存要求</translation>
    </message>
    <message>
        <source>覆盖保存目标必须与快照源路径一致</source>
        <translation>覆寫儲存目標必須與快照來源路徑一致</translation>
    </message>
    <message>
        <source>%1 保存至少需要一页</source>
        <translation>%1 儲存至少需要一頁</translation>
    </message>
    <message>
        <source>%1 保存格式与源文件扩展名不一致</source>
        <translation>%1 儲存格式與來源檔案副檔名不一致</translation>
    </message>
    <message>
        <source>%1 输出第 %2 页的图像元数据无效</source>
        <translation>%1 輸出第 %2 頁的影像中繼資料無效</translation>
    </message>
    <message>
        <source>TIFF 保存不支持当前文档来源</source>
        <translation>TIFF 儲存不支援目前文件的來源</translation>
    </message>
    <message>
        <source>TIFF 保存格式与源文件扩展名不一致</source>
        <translation>TIFF 儲存格式與來源檔案副檔名不一致</translation>
    </message>
    <message>
        <source>TIFF 保存至少需要一页</source>
        <translation>TIFF 儲存至少需要一頁</translation>
    </message>
    <message>
        <source>TIFF 输出第 %1 页的图像元数据无效</source>
        <translation>TIFF 輸出第 %1 頁的影像中繼資料無效</translation>
    </message>
    <message>
        <source>工作区保存网关暂不支持当前文档来源</source>
        <translation>工作區儲存閘道暫不支援目前文件的來源</translation>
    </message>
    <message>
        <source>单图片保存必须且只能包含一页</source>
        <translation>單張影像儲存必須且只能包含一頁</translation>
    </message>
    <message>
        <source>单图片源文件扩展名不受支持：%1</source>
        <translation>不支援的單張影像來源檔案副檔名：%1</translation>
    </message>
    <message>
        <source>保存格式与源文件扩展名不一致：%1 / %2</source>
        <translation>儲存格式與來源檔案副檔名不一致：%1 / %2</translation>
    </message>
    <message>
        <source>单图片输出页的图像元数据无效</source>
        <translation>單張影像輸出頁面的影像中繼資料無效</translation>
    </message>
    <message>
        <source>单图片输出任务从错误线程提交</source>
        <translation>單張影像輸出工作從錯誤的執行緒提交</translation>
    </message>
    <message>
        <source>单图片输出网关正在关闭</source>
        <translation>單張影像輸出閘道正在關閉</translation>
    </message>
    <message>
        <source>单图片保存发生异常：%1</source>
        <translation>單張影像儲存發生例外狀況：%1</translation>
    </message>
    <message>
        <source>单图片保存发生未知异常</source>
        <translation>單張影像儲存發生未知的例外狀況</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/output/workspace_print_snapshot</name>
    <message>
        <source>打印快照缺少输出文档或资产仓库</source>
        <translation>列印快照缺少輸出文件或資產倉庫</translation>
    </message>
    <message>
        <source>打印快照与请求身份不一致</source>
        <translation>列印快照與要求身分不一致</translation>
    </message>
    <message>
        <source>无法保护打印快照图像资产</source>
        <translation>無法保護列印快照的影像資產</translation>
    </message>
    <message>
        <source>打印快照已经失效</source>
        <translation>列印快照已經失效</translation>
    </message>
    <message>
        <source>打印页面序号超出快照范围</source>
        <translation>列印頁面序號超出快照範圍</translation>
    </message>
    <message>
        <source>打印预览尺寸无效</source>
        <translation>列印預覽尺寸無效</translation>
    </message>
    <message>
        <source>打印分辨率无效</source>
        <translation>列印解析度無效</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/startup/cache_usage_registry</name>
    <message>
        <source>无法创建缓存实例登记目录</source>
        <translation>無法建立快取實例登記目錄</translation>
    </message>
    <message>
        <source>缓存正在被其他实例维护，请稍后重试</source>
        <translation>快取正在被其他實例維護，請稍後重試</translation>
    </message>
    <message>
        <source>无法登记缓存使用实例</source>
        <translation>無法登記快取使用實例</translation>
    </message>
    <message>
        <source>未登记缓存实例，跳过清理</source>
        <translation>未登記快取實例，略過清理</translation>
    </message>
    <message>
        <source>其他实例正在访问缓存登记表，跳过清理</source>
        <translation>其他實例正在存取快取登記表，略過清理</translation>
    </message>
    <message>
        <source>其他实例仍在使用缓存，跳过清理</source>
        <translation>其他實例仍在使用快取，略過清理</translation>
    </message>
    <message>
        <source>缓存根目录不可访问</source>
        <translation>快取根目錄無法存取</translation>
    </message>
    <message>
        <source>缓存目录路径异常，跳过清理：%1</source>
        <translation>快取目錄路徑異常，略過清理：%1</translation>
    </message>
    <message>
        <source>无法删除缓存目录：%1</source>
        <translation>無法刪除快取目錄：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/startup/single_instance_coordinator</name>
    <message>
        <source>单实例协调器不能重复启动</source>
        <translation>單一實例協調器不能重複啟動</translation>
    </message>
    <message>
        <source>系统没有提供可写的应用数据目录</source>
        <translation>系統沒有提供可寫入的應用程式資料目錄</translation>
    </message>
    <message>
        <source>应用标识不能为空</source>
        <translation>應用程式識別碼不能為空</translation>
    </message>
    <message>
        <source>转交给已有实例的文件参数过多或过长</source>
        <translation>轉交給現有實例的檔案參數過多或過長</translation>
    </message>
    <message>
        <source>无法创建单实例状态目录：%1</source>
        <translation>無法建立單一實例狀態目錄：%1</translation>
    </message>
    <message>
        <source>无法访问单实例进程锁：%1</source>
        <translation>無法存取單一實例處理程序鎖：%1</translation>
    </message>
    <message>
        <source>已有实例正在启动或退出，无法将请求转交给它，请稍后重试</source>
        <translation>已有實例正在啟動或結束，無法將請求轉交給它，請稍後重試</translation>
    </message>
    <message>
        <source>无法创建单实例通信端点：%1</source>
        <translation>無法建立單一實例通訊端點：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/annotation_layer_mapping</name>
    <message>
        <source>拆分源画布与标注图层画布不一致</source>
        <translation>拆分來源畫布與註解圖層畫布不一致</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/document_batch_commit</name>
    <message>
        <source>批处理提交缺少工具描述或页面结果</source>
        <translation>批次處理提交缺少工具描述或頁面結果</translation>
    </message>
    <message>
        <source>批处理提交前页面或 imageRevision 已变化</source>
        <translation>批次處理提交前頁面或 imageRevision 已變更</translation>
    </message>
    <message>
        <source>批处理执行器返回了无效图像或 GeometryMapping</source>
        <translation>批次處理執行器傳回了無效的影像或 GeometryMapping</translation>
    </message>
    <message>
        <source>逐页批处理不接受 split/merge 结构结果</source>
        <translation>逐頁批次處理不接受 split/merge 結構結果</translation>
    </message>
    <message>
        <source>批处理结果 GeometryKind 与 ToolInvocation 不一致</source>
        <translation>批次處理結果 GeometryKind 與 ToolInvocation 不一致</translation>
    </message>
    <message>
        <source>批处理几何映射源尺寸与捕获输入不一致</source>
        <translation>批次處理幾何對應來源尺寸與擷取的輸入不一致</translation>
    </message>
    <message>
        <source>批处理几何映射输出尺寸与结果图像不一致</source>
        <translation>批次處理幾何對應輸出尺寸與結果影像不一致</translation>
    </message>
    <message>
        <source>批处理页面的非空标注层缺少有效画布</source>
        <translation>批次處理頁面的非空註解層缺少有效畫布</translation>
    </message>
    <message>
        <source>批处理页面标注映射失败</source>
        <translation>批次處理頁面註解對應失敗</translation>
    </message>
    <message>
        <source>文档批处理</source>
        <translation>文件批次處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_command</name>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>頁面 revision 時鐘已耗盡</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace</name>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>頁面 revision 時鐘已耗盡</translation>
    </message>
    <message>
        <source>缺少 revision 协调输入</source>
        <translation>缺少 revision 協調輸入</translation>
    </message>
    <message>
        <source>历史快照的工作区身份或 generation 不一致</source>
        <translation>歷史快照的工作區身分或 generation 不一致</translation>
    </message>
    <message>
        <source>待发布工作区快照</source>
        <translation>待發佈工作區快照</translation>
    </message>
    <message>
        <source>待发布工作区缺少已登记的 WorkspaceId</source>
        <translation>待發佈工作區缺少已登記的 WorkspaceId</translation>
    </message>
    <message>
        <source>待发布历史包含空快照节点</source>
        <translation>待發佈歷史包含空白快照節點</translation>
    </message>
    <message>
        <source>reset 输入</source>
        <translation>reset 輸入</translation>
    </message>
    <message>
        <source>同一工作区 reset 必须使 generation 严格递增</source>
        <translation>同一工作區 reset 必須使 generation 嚴格遞增</translation>
    </message>
    <message>
        <source>工作区身份已使用，不能回切：%1</source>
        <translation>工作區身分已使用，不能切回：%1</translation>
    </message>
    <message>
        <source>reset 输入的页面 revision 已耗尽</source>
        <translation>reset 輸入的頁面 revision 已耗盡</translation>
    </message>
    <message>
        <source>reset 后的页面 revision 时钟已耗尽</source>
        <translation>reset 後的頁面 revision 時鐘已耗盡</translation>
    </message>
    <message>
        <source>%1包含无效文档来源</source>
        <translation>%1包含無效的文件來源</translation>
    </message>
    <message>
        <source>%1包含无效页面物化状态：%2</source>
        <translation>%1包含無效的頁面實體化狀態：%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_capture</name>
    <message>
        <source>当前没有打开编辑工作区</source>
        <translation>目前沒有開啟編輯工作區</translation>
    </message>
    <message>
        <source>不能自动移除已有图像的采集页</source>
        <translation>不能自動移除已有影像的擷取頁</translation>
    </message>
    <message>
        <source>采集页移除时发现损坏的编辑历史</source>
        <translation>擷取頁移除時發現損毀的編輯歷史</translation>
    </message>
    <message>
        <source>采集追加页面必须使用全新且唯一的 Page ID</source>
        <translation>擷取追加頁面必須使用全新且唯一的 Page ID</translation>
    </message>
    <message>
        <source>采集追加时发现损坏的编辑历史</source>
        <translation>擷取追加時發現損毀的編輯歷史</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/edit_workspace_history</name>
    <message>
        <source>撤销历史缺少 before 快照</source>
        <translation>復原歷史缺少 before 快照</translation>
    </message>
    <message>
        <source>恢复历史缺少 after 快照</source>
        <translation>重做歷史缺少 after 快照</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/image_edit_command_builder</name>
    <message>
        <source>图像执行器成功结果没有移交输出资产租约</source>
        <translation>影像執行器成功結果沒有移交輸出資產租約</translation>
    </message>
    <message>
        <source>图像执行器成功结果的资产租约必须且只能覆盖输出资产</source>
        <translation>影像執行器成功結果的資產租約必須且只能涵蓋輸出資產</translation>
    </message>
    <message>
        <source>图像执行器返回了无效的图像或几何映射</source>
        <translation>影像執行器傳回了無效的影像或幾何對應</translation>
    </message>
    <message>
        <source>图像执行结果缺少有效像素尺寸或 DPI</source>
        <translation>影像執行結果缺少有效的像素尺寸或 DPI</translation>
    </message>
    <message>
        <source>单页图像控制器不接受拆分或合并结构结果</source>
        <translation>單頁影像控制器不接受拆分或合併結構結果</translation>
    </message>
    <message>
        <source>执行结果的 GeometryKind 与强类型工具协议不一致</source>
        <translation>執行結果的 GeometryKind 與強型別工具協定不一致</translation>
    </message>
    <message>
        <source>图像执行请求的预览代理尺寸无效</source>
        <translation>影像執行要求的預覽代理尺寸無效</translation>
    </message>
    <message>
        <source>几何映射源尺寸与预览代理不一致</source>
        <translation>幾何對應來源尺寸與預覽代理不一致</translation>
    </message>
    <message>
        <source>几何映射源尺寸与任务输入图像不一致</source>
        <translation>幾何對應來源尺寸與工作輸入影像不一致</translation>
    </message>
    <message>
        <source>几何映射输出尺寸与结果图像不一致</source>
        <translation>幾何對應輸出尺寸與結果影像不一致</translation>
    </message>
    <message>
        <source>应用前目标页图像 revision 已变化</source>
        <translation>套用前目標頁影像 revision 已變更</translation>
    </message>
    <message>
        <source>非空标注层缺少有效源画布，无法安全映射</source>
        <translation>非空註解層缺少有效的來源畫布，無法安全對應</translation>
    </message>
    <message>
        <source>页面标注几何映射失败</source>
        <translation>頁面註解幾何對應失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/page_load_state</name>
    <message>
        <source>等价冷页快照产生了冲突的物化指纹</source>
        <translation>等價冷頁快照產生了衝突的實體化指紋</translation>
    </message>
    <message>
        <source>页面加载状态属于已经失效的工作区</source>
        <translation>頁面載入狀態屬於已經失效的工作區</translation>
    </message>
    <message>
        <source>页面加载运行态无效</source>
        <translation>頁面載入執行狀態無效</translation>
    </message>
    <message>
        <source>页面加载状态目标或 revision 已失效</source>
        <translation>頁面載入狀態目標或 revision 已失效</translation>
    </message>
    <message>
        <source>物化结果属于已经失效的工作区</source>
        <translation>實體化結果屬於已經失效的工作區</translation>
    </message>
    <message>
        <source>物化目标页或输入 revision 已失效</source>
        <translation>實體化目標頁或輸入 revision 已失效</translation>
    </message>
    <message>
        <source>目标页已经完成物化</source>
        <translation>目標頁已經完成實體化</translation>
    </message>
    <message>
        <source>物化结果的图像或页面元数据无效</source>
        <translation>實體化結果的影像或頁面中繼資料無效</translation>
    </message>
    <message>
        <source>冷页标注坐标空间与物化图像不一致</source>
        <translation>冷頁註解座標空間與實體化影像不一致</translation>
    </message>
    <message>
        <source>页面 revision 时钟已耗尽</source>
        <translation>頁面 revision 時鐘已耗盡</translation>
    </message>
    <message>
        <source>物化期间发现空历史快照节点</source>
        <translation>實體化期間發現空白歷史快照節點</translation>
    </message>
    <message>
        <source>指纹迁移期间发现空历史快照节点</source>
        <translation>指紋遷移期間發現空白歷史快照節點</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/workspace/workspace_asset_ownership</name>
    <message>
        <source>已物化页面缺少有效图像资产：%1</source>
        <translation>已實體化的頁面缺少有效的影像資產：%1</translation>
    </message>
    <message>
        <source>贴纸或光栅标注缺少有效图像资产：%1</source>
        <translation>貼圖或點陣註解缺少有效的影像資產：%1</translation>
    </message>
    <message>
        <source>工作区包含无效的图像资产引用</source>
        <translation>工作區包含無效的影像資產參照</translation>
    </message>
    <message>
        <source>无法取得工作区图像资产引用：%1</source>
        <translation>無法取得工作區影像資產參照：%1</translation>
    </message>
    <message>
        <source>无法释放工作区图像资产：%1</source>
        <translation>無法釋放工作區影像資產：%1</translation>
    </message>
    <message>
        <source>资产所有权事务已经结束</source>
        <translation>資產所有權交易已經結束</translation>
    </message>
    <message>
        <source>回滚工作区资产引用失败：%1</source>
        <translation>復原工作區資產參照失敗：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_queue</name>
    <message>
        <source>无法创建审计队列目录：%1</source>
        <translation>無法建立稽核佇列目錄：%1</translation>
    </message>
    <message>
        <source>无法打开审计队列：%1</source>
        <translation>無法開啟稽核佇列：%1</translation>
    </message>
    <message>
        <source>审计队列版本过新，当前程序无法安全读取</source>
        <translation>稽核佇列版本過新，目前程式無法安全讀取</translation>
    </message>
    <message>
        <source>审计事件缺少有效编号或发生时间</source>
        <translation>稽核事件缺少有效編號或發生時間</translation>
    </message>
    <message>
        <source>clientEventId 已存在且事件内容不一致</source>
        <translation>clientEventId 已存在且事件內容不一致</translation>
    </message>
    <message>
        <source>事件中的重复页内容不一致：第 %1 页</source>
        <translation>事件中的重複頁內容不一致：第 %1 頁</translation>
    </message>
    <message>
        <source>事件当前状态不允许开始上传</source>
        <translation>事件目前狀態不允許開始上傳</translation>
    </message>
    <message>
        <source>未找到待确认的审计页面</source>
        <translation>找不到待確認的稽核頁面</translation>
    </message>
    <message>
        <source>完成事件当前状态不允许确认本地清理</source>
        <translation>完成事件目前狀態不允許確認本機清理</translation>
    </message>
    <message>
        <source>本地清理状态无法更新</source>
        <translation>本機清理狀態無法更新</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_recorder</name>
    <message>
        <source>无法创建审计暂存图片</source>
        <translation>無法建立稽核暫存圖片</translation>
    </message>
    <message>
        <source>审计图片编码失败：%1</source>
        <translation>稽核圖片編碼失敗：%1</translation>
    </message>
    <message>
        <source>无法读取审计暂存图片</source>
        <translation>無法讀取稽核暫存圖片</translation>
    </message>
    <message>
        <source>无法计算审计图片 SHA-256</source>
        <translation>無法計算稽核圖片 SHA-256</translation>
    </message>
    <message>
        <source>审计队列尚未初始化</source>
        <translation>稽核佇列尚未初始化</translation>
    </message>
    <message>
        <source>审计事件编号必须是无大括号 UUID</source>
        <translation>稽核事件編號必須是無大括號 UUID</translation>
    </message>
    <message>
        <source>没有可上报的最终成稿页</source>
        <translation>沒有可上報的最終成稿頁</translation>
    </message>
    <message>
        <source>无法创建审计图片暂存目录</source>
        <translation>無法建立稽核圖片暫存目錄</translation>
    </message>
    <message>
        <source>磁盘剩余空间低于 2 GB，未暂存审计图片</source>
        <translation>磁碟剩餘空間低於 2 GB，未暫存稽核圖片</translation>
    </message>
    <message>
        <source>无法创建本次审计事件目录</source>
        <translation>無法建立本次稽核事件目錄</translation>
    </message>
    <message>
        <source>审计图片编码失败</source>
        <translation>稽核圖片編碼失敗</translation>
    </message>
    <message>
        <source>第 %1 页成稿超过 %2 MB 上限</source>
        <translation>第 %1 頁成稿超過 %2 MB 上限</translation>
    </message>
    <message>
        <source>审计图片队列已达到 %1 GB 上限</source>
        <translation>稽核圖片佇列已達到 %1 GB 上限</translation>
    </message>
    <message>
        <source>第 %1 页资产读取失败：%2</source>
        <translation>第 %1 頁資產讀取失敗：%2</translation>
    </message>
    <message>
        <source>第 %1 页图像或 DPI 无效</source>
        <translation>第 %1 頁影像或 DPI 無效</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_spool_cleaner</name>
    <message>
        <source>拒绝清理无效的审计事件目录</source>
        <translation>拒絕清理無效的稽核事件目錄</translation>
    </message>
    <message>
        <source>审计证据文件删除失败，将稍后重试</source>
        <translation>稽核證據檔案刪除失敗，將稍後重試</translation>
    </message>
    <message>
        <source>审计事件目录仍有残留文件，将稍后重试</source>
        <translation>稽核事件目錄仍有殘留檔案，將稍後重試</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/audit_uploader</name>
    <message>
        <source>审计上传失败</source>
        <translation>稽核上傳失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_api_client</name>
    <message>
        <source>服务器地址必须是 HTTP 或 HTTPS 根地址，不能包含账号密码、路径、查询参数或片段</source>
        <translation>伺服器位址必須是 HTTP 或 HTTPS 根位址，不能包含帳號密碼、路徑、查詢參數或片段</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送，未发送请求</source>
        <translation>接入密碼只能透過 HTTPS 傳送，未傳送要求</translation>
    </message>
    <message>
        <source>无法创建网络请求</source>
        <translation>無法建立網路要求</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>操作成功</translation>
    </message>
    <message>
        <source>后台返回了未知错误</source>
        <translation>後台傳回了未知錯誤</translation>
    </message>
    <message>
        <source>第 %1 页审计暂存图片不存在或无法读取</source>
        <translation>第 %1 頁稽核暫存圖片不存在或無法讀取</translation>
    </message>
    <message>
        <source>后台地址未使用 HTTPS，且管理员未允许以 HTTP 连接该地址，未发送请求</source>
        <translation>後台位址未使用 HTTPS，且管理員未允許以 HTTP 連線該位址，未傳送請求</translation>
    </message>
    <message>
        <source>后台应答不是有效的 JSON，未被视为成功</source>
        <translation>後台回應不是有效的 JSON，未視為成功</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_audit_manager</name>
    <message>
        <source>未绑定</source>
        <translation>未綁定</translation>
    </message>
    <message>
        <source>正在连接</source>
        <translation>正在連線</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>后台暂不可用</source>
        <translation>後台暫時無法使用</translation>
    </message>
    <message>
        <source>设备未被后台接受</source>
        <translation>裝置未被後台接受</translation>
    </message>
    <message>
        <source>审计模块异常</source>
        <translation>稽核模組異常</translation>
    </message>
    <message>
        <source>已保存的后台地址无效</source>
        <translation>已儲存的後台位址無效</translation>
    </message>
    <message>
        <source>设备绑定正在进行中</source>
        <translation>裝置綁定正在進行中</translation>
    </message>
    <message>
        <source>设备名称不能为空</source>
        <translation>裝置名稱不能為空</translation>
    </message>
    <message>
        <source>请输入至少 8 位设备接入密码</source>
        <translation>請輸入至少 8 位裝置接入密碼</translation>
    </message>
    <message>
        <source>无法取得本机设备码</source>
        <translation>無法取得本機裝置碼</translation>
    </message>
    <message>
        <source>接入密码只能通过 HTTPS 发送。%1 使用未加密的 HTTP，需要管理员确认风险后才能使用。</source>
        <translation>接入密碼只能透過 HTTPS 傳送。%1 使用未加密的 HTTP，需要管理員確認風險後才能使用。</translation>
    </message>
    <message>
        <source>当前绑定的后台未确认本次更换，接入密码未发送到新地址：%1</source>
        <translation>目前綁定的後台未確認本次更換，接入密碼未傳送到新位址：%1</translation>
    </message>
    <message>
        <source>审计图片队列容量不足，未提交后台编码任务</source>
        <translation>稽核圖片佇列容量不足，未提交背景編碼任務</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-audit/device_settings</name>
    <message>
        <source>设备绑定信息不完整</source>
        <translation>裝置綁定資訊不完整</translation>
    </message>
    <message>
        <source>无法持久保存设备绑定信息</source>
        <translation>無法永久儲存裝置綁定資訊</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-domain/logging/runtime_log</name>
    <message>
        <source>请选择保存位置。</source>
        <translation>請選擇儲存位置。</translation>
    </message>
    <message>
        <source>不能把运行日志导出到它自己的位置。</source>
        <translation>不能將執行日誌匯出到它自己的位置。</translation>
    </message>
    <message>
        <source>导出失败，请检查保存位置是否可写。</source>
        <translation>匯出失敗，請檢查儲存位置是否可寫入。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-domain/output/output_document_snapshot</name>
    <message>
        <source>输出页面版本与 PageId 数量不一致</source>
        <translation>輸出頁面版本與 PageId 數量不一致</translation>
    </message>
    <message>
        <source>输出页面请求包含空或重复 PageId</source>
        <translation>輸出頁面要求包含空白或重複的 PageId</translation>
    </message>
    <message>
        <source>输出目标页面已不存在</source>
        <translation>輸出目標頁面已不存在</translation>
    </message>
    <message>
        <source>输出目标页面像素版本已更新</source>
        <translation>輸出目標頁面像素版本已更新</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/assets/content_addressed_image_asset_store</name>
    <message>
        <source>图像资产内容哈希无效</source>
        <translation>影像資產內容雜湊無效</translation>
    </message>
    <message>
        <source>图像资产哈希输入不可读</source>
        <translation>影像資產雜湊輸入無法讀取</translation>
    </message>
    <message>
        <source>读取图像资产哈希输入失败：%1</source>
        <translation>讀取影像資產雜湊輸入失敗：%1</translation>
    </message>
    <message>
        <source>图像资产不存在：%1</source>
        <translation>影像資產不存在：%1</translation>
    </message>
    <message>
        <source>无法读取图像资产 %1：%2</source>
        <translation>無法讀取影像資產 %1：%2</translation>
    </message>
    <message>
        <source>图像资产内容哈希校验失败：%1</source>
        <translation>影像資產內容雜湊驗證失敗：%1</translation>
    </message>
    <message>
        <source>图像资产根目录为空</source>
        <translation>影像資產根目錄為空</translation>
    </message>
    <message>
        <source>无法创建图像资产根目录：%1</source>
        <translation>無法建立影像資產根目錄：%1</translation>
    </message>
    <message>
        <source>不能保存空图像资产</source>
        <translation>無法儲存空白的影像資產</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 前由 failpoint 中止</source>
        <translation>影像資產寫入在 stage 前由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建图像资产 stage：%1</source>
        <translation>無法建立影像資產 stage：%1</translation>
    </message>
    <message>
        <source>编码图像资产失败：%1</source>
        <translation>影像資產編碼失敗：%1</translation>
    </message>
    <message>
        <source>写入图像资产 stage 失败：%1</source>
        <translation>寫入影像資產 stage 失敗：%1</translation>
    </message>
    <message>
        <source>图像资产写入在 stage 后由 failpoint 中止</source>
        <translation>影像資產寫入在 stage 後由 failpoint 中止</translation>
    </message>
    <message>
        <source>图像资产发布由 failpoint 中止</source>
        <translation>影像資產發佈由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建图像资产目录：%1</source>
        <translation>無法建立影像資產目錄：%1</translation>
    </message>
    <message>
        <source>无法原子发布图像资产：%1</source>
        <translation>無法以不可分割的方式發佈影像資產：%1</translation>
    </message>
    <message>
        <source>不能保存空的来源页面资产</source>
        <translation>無法儲存空白的來源頁面資產</translation>
    </message>
    <message>
        <source>无法创建来源页面资产目录：%1</source>
        <translation>無法建立來源頁面資產目錄：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 前由 failpoint 中止</source>
        <translation>來源頁面快取寫入在 stage 前由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法创建来源页面缓存 stage：%1</source>
        <translation>無法建立來源頁面快取 stage：%1</translation>
    </message>
    <message>
        <source>无损编码来源页面缓存失败：%1</source>
        <translation>來源頁面快取無損編碼失敗：%1</translation>
    </message>
    <message>
        <source>写入来源页面缓存失败：%1</source>
        <translation>寫入來源頁面快取失敗：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入在 stage 后由 failpoint 中止</source>
        <translation>來源頁面快取寫入在 stage 後由 failpoint 中止</translation>
    </message>
    <message>
        <source>来源页面缓存发布由 failpoint 中止</source>
        <translation>來源頁面快取發佈由 failpoint 中止</translation>
    </message>
    <message>
        <source>无法原子发布来源页面缓存：%1</source>
        <translation>無法以不可分割的方式發佈來源頁面快取：%1</translation>
    </message>
    <message>
        <source>来源页面缓存写入异常，已保留当前页面像素</source>
        <translation>來源頁面快取寫入異常，已保留目前頁面的像素</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致</source>
        <translation>影像資產尺寸與參照中繼資料不一致</translation>
    </message>
    <message>
        <source>图像读取失败</source>
        <translation>影像讀取失敗</translation>
    </message>
    <message>
        <source>图像资产尺寸与引用元数据不一致：%1</source>
        <translation>影像資產尺寸與參照中繼資料不一致：%1</translation>
    </message>
    <message>
        <source>来源页面资产尺寸与引用元数据不一致：%1</source>
        <translation>來源頁面資產尺寸與參照中繼資料不一致：%1</translation>
    </message>
    <message>
        <source>来源页面缓存尚不可读取</source>
        <translation>來源頁面快取尚無法讀取</translation>
    </message>
    <message>
        <source>图像资产编码无效 %1：%2</source>
        <translation>影像資產編碼無效 %1：%2</translation>
    </message>
    <message>
        <source>来源页面缓存发布失败</source>
        <translation>來源頁面快取發佈失敗</translation>
    </message>
    <message>
        <source>来源页面资产元数据与引用不一致</source>
        <translation>來源頁面資產中繼資料與參照不一致</translation>
    </message>
    <message>
        <source>图像资产头无效 %1：%2</source>
        <translation>影像資產標頭無效 %1：%2</translation>
    </message>
    <message>
        <source>图像资产尺寸与恢复清单不一致：%1</source>
        <translation>影像資產尺寸與復原清單不一致：%1</translation>
    </message>
    <message>
        <source>图像资产引用计数已经为零：%1</source>
        <translation>影像資產參照計數已經為零：%1</translation>
    </message>
    <message>
        <source>无法删除不再引用的图像资产：%1</source>
        <translation>無法刪除不再參照的影像資產：%1</translation>
    </message>
    <message>
        <source>无法清理图像资产 stage：%1</source>
        <translation>無法清除影像資產 stage：%1</translation>
    </message>
    <message>
        <source>无法清理未引用图像资产：%1</source>
        <translation>無法清除未參照的影像資產：%1</translation>
    </message>
    <message>
        <source>计算图像资产哈希失败</source>
        <translation>計算影像資產雜湊失敗</translation>
    </message>
    <message>
        <source>原文档已经改变或无法读取，不能重新生成页面：%1</source>
        <translation>原文件已經變更或無法讀取，無法重新產生頁面：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/assets/image_asset_lease</name>
    <message>
        <source>缺少图像资产仓库</source>
        <translation>缺少影像資產倉庫</translation>
    </message>
    <message>
        <source>Cannot lease an invalid image asset</source>
        <translation>無法租用無效的影像資產</translation>
    </message>
    <message>
        <source>不能租用无效的图像资产</source>
        <translation>無法租用無效的影像資產</translation>
    </message>
    <message>
        <source>Failed to retain image asset</source>
        <translation>無法保留影像資產</translation>
    </message>
    <message>
        <source>无法保留图像资产</source>
        <translation>無法保留影像資產</translation>
    </message>
    <message>
        <source>不能接管无效的图像资产引用</source>
        <translation>無法接管無效的影像資產參照</translation>
    </message>
    <message>
        <source>Failed to release image asset</source>
        <translation>無法釋放影像資產</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/page_materializer</name>
    <message>
        <source>无法打开 PDF 页面</source>
        <translation>無法開啟 PDF 頁面</translation>
    </message>
    <message>
        <source>PDF 页面渲染失败</source>
        <translation>PDF 頁面轉譯失敗</translation>
    </message>
    <message>
        <source>页面索引无效</source>
        <translation>頁面索引無效</translation>
    </message>
    <message>
        <source>OFD 页面渲染失败</source>
        <translation>OFD 頁面轉譯失敗</translation>
    </message>
    <message>
        <source>无法读取图片页面</source>
        <translation>無法讀取影像頁面</translation>
    </message>
    <message>
        <source>无法读取图片页面：%1</source>
        <translation>無法讀取影像頁面：%1</translation>
    </message>
    <message>
        <source>不支持的页面来源</source>
        <translation>不支援的頁面來源</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/document/source_classifier</name>
    <message>
        <source>未找到文件，请重新选择。</source>
        <translation>找不到檔案，請重新選擇。</translation>
    </message>
    <message>
        <source>无法打开 OFD 文件</source>
        <translation>無法開啟 OFD 檔案</translation>
    </message>
    <message>
        <source>扫描 OFD 正在准备可编辑页面</source>
        <translation>掃描的 OFD 正在準備可編輯頁面</translation>
    </message>
    <message>
        <source>无法打开 PDF 文件</source>
        <translation>無法開啟 PDF 檔案</translation>
    </message>
    <message>
        <source>PDF 没有可用页面</source>
        <translation>PDF 沒有可用的頁面</translation>
    </message>
    <message>
        <source>扫描 PDF 正在准备可编辑页面</source>
        <translation>掃描的 PDF 正在準備可編輯頁面</translation>
    </message>
    <message>
        <source>无法读取图片文件</source>
        <translation>無法讀取影像檔案</translation>
    </message>
    <message>
        <source>当前来源类型不支持直接加载</source>
        <translation>目前的來源類型不支援直接載入</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_raster_writer_backend</name>
    <message>
        <source>页面图像为空：第 %1 页</source>
        <translation>頁面影像為空：第 %1 頁</translation>
    </message>
    <message>
        <source>JPEG 编码失败：第 %1 页</source>
        <translation>JPEG 編碼失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>JPEG 页面为空：第 %1 页</source>
        <translation>JPEG 頁面為空：第 %1 頁</translation>
    </message>
    <message>
        <source>创建 PDF 页面失败：第 %1 页</source>
        <translation>建立 PDF 頁面失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>创建 PDF 图片对象失败：第 %1 页</source>
        <translation>建立 PDF 影像物件失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>写入 PDF 图片数据失败：第 %1 页</source>
        <translation>寫入 PDF 影像資料失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>生成 PDF 页面内容失败：第 %1 页</source>
        <translation>產生 PDF 頁面內容失敗：第 %1 頁</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>無法寫入檔案：%1</translation>
    </message>
    <message>
        <source>PDF 保存失败</source>
        <translation>PDF 儲存失敗</translation>
    </message>
    <message>
        <source>PDF 写入失败：%1</source>
        <translation>PDF 寫入失敗：%1</translation>
    </message>
    <message>
        <source>没有可写出的页面</source>
        <translation>沒有可輸出的頁面</translation>
    </message>
    <message>
        <source>创建 PDF 文档失败</source>
        <translation>建立 PDF 文件失敗</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>图像为空</source>
        <translation>影像為空</translation>
    </message>
    <message>
        <source>输出已取消，未修改目标文件</source>
        <translation>輸出已取消，未修改目標檔案</translation>
    </message>
    <message>
        <source>无法写入导出文件：
%1</source>
        <translation>無法寫入匯出檔案：
%1</translation>
    </message>
    <message>
        <source>无法打开要复制页面的源 PDF：%1</source>
        <translation>無法開啟要複製頁面的來源 PDF：%1</translation>
    </message>
    <message>
        <source>无法从源 PDF 复制未修改的页面：%1</source>
        <translation>無法從來源 PDF 複製未修改的頁面：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/export_service_backend</name>
    <message>
        <source>无法保护已有目标文件：%1</source>
        <translation>無法保護既有的目標檔案：%1</translation>
    </message>
    <message>
        <source>无法发布输出文件：%1</source>
        <translation>無法發佈輸出檔案：%1</translation>
    </message>
    <message>
        <source>PDF 导出失败</source>
        <translation>PDF 匯出失敗</translation>
    </message>
    <message>
        <source>OFD 导出失败</source>
        <translation>OFD 匯出失敗</translation>
    </message>
    <message>
        <source>部分页面未能导出，已保留原有文件：第 %1 页</source>
        <translation>部分頁面未能匯出，已保留原有檔案：第 %1 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/export/multipage_tiff_writer</name>
    <message>
        <source>没有可写出的页面，或页面数超过经典 TIFF 限制</source>
        <translation>沒有可輸出的頁面，或頁數超過傳統 TIFF 的限制</translation>
    </message>
    <message>
        <source>无法写入 TIFF 文件头</source>
        <translation>無法寫入 TIFF 檔頭</translation>
    </message>
    <message>
        <source>TIFF 导出已取消或页面为空</source>
        <translation>TIFF 匯出已取消或頁面為空</translation>
    </message>
    <message>
        <source>无法准备 TIFF 页面数据</source>
        <translation>無法準備 TIFF 頁面資料</translation>
    </message>
    <message>
        <source>TIFF 条带转换失败或内存不足</source>
        <translation>TIFF 條帶轉換失敗或記憶體不足</translation>
    </message>
    <message>
        <source>TIFF 写入失败</source>
        <translation>TIFF 寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或写入失败</source>
        <translation>TIFF 超過 4GB 限制或寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制</source>
        <translation>TIFF 超過 4GB 限制</translation>
    </message>
    <message>
        <source>TIFF 超过 4GB 限制或元数据写入失败</source>
        <translation>TIFF 超過 4GB 限制或中繼資料寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 元数据写入失败</source>
        <translation>TIFF 中繼資料寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 目录写入失败</source>
        <translation>TIFF 目錄寫入失敗</translation>
    </message>
    <message>
        <source>TIFF 输出已取消，未修改目标文件</source>
        <translation>TIFF 輸出已取消，未修改目標檔案</translation>
    </message>
    <message>
        <source>无法复制源 TIFF 的第 %1 帧</source>
        <translation>無法複製來源 TIFF 的第 %1 幀</translation>
    </message>
    <message>
        <source>无法读取要复制帧的源 TIFF：%1</source>
        <translation>無法讀取要複製幀的來源 TIFF：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/image_save_service</name>
    <message>
        <source>源文件路径为空</source>
        <translation>來源檔案路徑為空</translation>
    </message>
    <message>
        <source>源文件不是可写的单页图片，不能用当前页覆盖：%1</source>
        <translation>來源檔案不是可寫入的單頁影像，無法以目前頁面覆寫：%1</translation>
    </message>
    <message>
        <source>当前页无图像</source>
        <translation>目前頁面沒有影像</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>無法寫入 %1</translation>
    </message>
    <message>
        <source>文件已保存，但当前页面可能需要重新打开才能显示最新内容。</source>
        <translation>檔案已儲存，但目前頁面可能需要重新開啟才能顯示最新內容。</translation>
    </message>
    <message>
        <source>当前无文档</source>
        <translation>目前沒有文件</translation>
    </message>
    <message>
        <source>页面索引越界</source>
        <translation>頁面索引超出範圍</translation>
    </message>
    <message>
        <source>未选择保存位置</source>
        <translation>未選擇儲存位置</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
    <message>
        <source>输出文件夹为空</source>
        <translation>輸出資料夾為空</translation>
    </message>
    <message>
        <source>输出文件夹不存在：%1</source>
        <translation>輸出資料夾不存在：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/images/source_image_loader</name>
    <message>
        <source>无法加载预览: %1</source>
        <translation>無法載入預覽: %1</translation>
    </message>
    <message>
        <source>预览第 1 页，共 %1 页：%2（双击打开全部页面）</source>
        <translation>預覽第 1 頁，共 %1 頁：%2（按兩下開啟全部頁面）</translation>
    </message>
    <message>
        <source>预览: %1（双击打开）</source>
        <translation>預覽: %1（按兩下開啟）</translation>
    </message>
    <message>
        <source>不支持的文件类型：%1</source>
        <translation>不支援的檔案類型：%1</translation>
    </message>
    <message>
        <source>无法插入 %1 的第 %2 页：%3</source>
        <translation>無法插入 %1 的第 %2 頁：%3</translation>
    </message>
    <message>
        <source>已将文本层扁平化为图片页面：%1</source>
        <translation>已將文字層平面化為影像頁面：%1</translation>
    </message>
    <message>
        <source>文件未生成可插入页面：%1</source>
        <translation>檔案未產生可插入的頁面：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/ofd/ofdwriter</name>
    <message>
        <source>第 %1 页缺少必要的页面信息，无法生成 OFD。</source>
        <translation>第 %1 頁缺少必要的頁面資訊，無法產生 OFD。</translation>
    </message>
    <message>
        <source>无法创建临时目录</source>
        <translation>無法建立暫存資料夾</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>第 %1 页无法读取图像</source>
        <translation>第 %1 頁無法讀取影像</translation>
    </message>
    <message>
        <source>第 %1 页 JPEG 编码失败</source>
        <translation>第 %1 頁 JPEG 編碼失敗</translation>
    </message>
    <message>
        <source>无页面可导出</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>第 %1 页没有可写出的页面图像</source>
        <translation>第 %1 頁沒有可輸出的頁面影像</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-fileio/pdf/pdfiumwrapper</name>
    <message>
        <source>无法打开文件</source>
        <translation>無法開啟檔案</translation>
    </message>
    <message>
        <source>文件格式无效</source>
        <translation>檔案格式無效</translation>
    </message>
    <message>
        <source>文件需要密码</source>
        <translation>檔案需要密碼</translation>
    </message>
    <message>
        <source>未知错误 (%1)</source>
        <translation>未知的錯誤 (%1)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/book_preview_analyzer</name>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>頁面實例分割模型無法使用</translation>
    </message>
    <message>
        <source>同时识别到过多页面，无法确定当前书页</source>
        <translation>同時辨識到過多頁面，無法確定目前書頁</translation>
    </message>
    <message>
        <source>未识别到当前书页</source>
        <translation>未辨識到目前書頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/book_rectification_engine</name>
    <message>
        <source>书籍校正边界无效</source>
        <translation>書籍校正邊界無效</translation>
    </message>
    <message>
        <source>无法按书籍边界提取页面</source>
        <translation>無法按書籍邊界擷取頁面</translation>
    </message>
    <message>
        <source>曲面书页展平失败</source>
        <translation>曲面書頁展平失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/finger_removal</name>
    <message>
        <source>手指清理未完成，已保留当前页面</source>
        <translation>手指清理未完成，已保留目前頁面</translation>
    </message>
    <message>
        <source>未发现可安全清理的边缘手指区域，已保留原图</source>
        <translation>未發現可安全清理的邊緣手指區域，已保留原圖</translation>
    </message>
    <message>
        <source>未能可靠识别手指，已保留原图</source>
        <translation>未能可靠辨識手指，已保留原圖</translation>
    </message>
    <message>
        <source>已清理边缘手指并重建纸张背景；被遮挡文字无法恢复，可从原图重新处理</source>
        <translation>已清理邊緣手指並重建紙張背景；被遮擋文字無法復原，可從原圖重新處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/page_geometry_calibration</name>
    <message>
        <source>无法读取页面几何校准文件: %1</source>
        <translation>無法讀取頁面幾何校準檔案: %1</translation>
    </message>
    <message>
        <source>页面几何校准文件无效: %1</source>
        <translation>頁面幾何校準檔案無效: %1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/book/single_page_rectification_engine</name>
    <message>
        <source>单张展平输入图像为空</source>
        <translation>單張展平輸入影像為空</translation>
    </message>
    <message>
        <source>单张展平已取消</source>
        <translation>單張展平已取消</translation>
    </message>
    <message>
        <source>页面实例分割模型不可用</source>
        <translation>頁面實例分割模型無法使用</translation>
    </message>
    <message>
        <source>未识别到可展平的单页</source>
        <translation>未辨識到可展平的單頁</translation>
    </message>
    <message>
        <source>检测到多个页面；可选择分别展平并保留原图，或用展平结果替换原图</source>
        <translation>偵測到多個頁面；可選擇分別展平並保留原圖，或以展平結果取代原圖</translation>
    </message>
    <message>
        <source>页面模型未能生成可靠的四个角点</source>
        <translation>頁面模型未能產生可靠的四個角點</translation>
    </message>
    <message>
        <source>曲面展平不可用，已仅完成四点透视矫正</source>
        <translation>曲面展平無法使用，已僅完成四點透視校正</translation>
    </message>
    <message>
        <source>曲面单页展平失败</source>
        <translation>曲面單頁展平失敗</translation>
    </message>
    <message>
        <source>曲面展平结果缺少可验证的非线性几何映射</source>
        <translation>曲面展平結果缺少可驗證的非線性幾何對應</translation>
    </message>
    <message>
        <source>未能确认页面四角与真实边缘一致</source>
        <translation>未能確認頁面四角與實際邊緣一致</translation>
    </message>
    <message>
        <source>页面四点透视矫正失败</source>
        <translation>頁面四點透視校正失敗</translation>
    </message>
    <message>
        <source>页面透视结果缺少可验证的几何映射</source>
        <translation>頁面透視結果缺少可驗證的幾何對應</translation>
    </message>
    <message>
        <source>拍摄时冻结的单页边界无效</source>
        <translation>拍攝時凍結的單頁邊界無效</translation>
    </message>
    <message>
        <source>页面边界未能生成可靠的四个角点</source>
        <translation>頁面邊界未能產生可靠的四個角點</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/planar_rect_cropper</name>
    <message>
        <source>检测到拍摄透视，已按四条实体边校正</source>
        <translation>偵測到拍攝透視，已依四條實體邊校正</translation>
    </message>
    <message>
        <source>无法创建扶正图像</source>
        <translation>無法建立扶正影像</translation>
    </message>
    <message>
        <source>扶正后的裁剪矩形无效</source>
        <translation>扶正後的裁切矩形無效</translation>
    </message>
    <message>
        <source>方向识别不可用，已保持原方向</source>
        <translation>方向辨識無法使用，已保持原方向</translation>
    </message>
    <message>
        <source>裁剪图像为空</source>
        <translation>裁切影像為空</translation>
    </message>
    <message>
        <source>未找到可靠的平面材料候选区域</source>
        <translation>找不到可靠的平面材料候選區域</translation>
    </message>
    <message>
        <source>候选实体边区域无效</source>
        <translation>候選實體邊區域無效</translation>
    </message>
    <message>
        <source>暂时无法分析文档边界</source>
        <translation>暫時無法分析文件邊界</translation>
    </message>
    <message>
        <source>第 %1 条实体边缺少连续图像证据</source>
        <translation>第 %1 條實體邊缺少連續的影像證據</translation>
    </message>
    <message>
        <source>第 %1 条边受反光或阴影影响，已使用稳定预览边界</source>
        <translation>第 %1 條邊受反光或陰影影響，已使用穩定的預覽邊界</translation>
    </message>
    <message>
        <source>四条实体边无法形成可靠矩形</source>
        <translation>四條實體邊無法構成可靠的矩形</translation>
    </message>
    <message>
        <source>原图实体边界无效</source>
        <translation>原始影像的實體邊界無效</translation>
    </message>
    <message>
        <source>材料存在明显透视或不可见边，请重新摆正</source>
        <translation>材料有明顯透視或看不見的邊，請重新擺正</translation>
    </message>
    <message>
        <source>材料接触或超出画面边缘，请重新摆放</source>
        <translation>材料碰到或超出畫面邊緣，請重新擺放</translation>
    </message>
    <message>
        <source>无法创建透视校正图像</source>
        <translation>無法建立透視校正影像</translation>
    </message>
    <message>
        <source>图像处理出错，无法完成裁剪</source>
        <translation>影像處理出錯，無法完成裁切</translation>
    </message>
    <message>
        <source>内存不足，无法完成裁剪</source>
        <translation>記憶體不足，無法完成裁切</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/processor/image_processor_backend</name>
    <message>
        <source>处理失败，请调整设置后重试</source>
        <translation>處理失敗，請調整設定後再試一次</translation>
    </message>
    <message>
        <source>处理第 %1/%2 张</source>
        <translation>處理第 %1/%2 張</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/page_utility_tool</name>
    <message>
        <source>书页四边界无法建立曲面展平网格</source>
        <translation>書頁四邊界無法建立曲面展平網格</translation>
    </message>
    <message>
        <source>页面边界不足以建立文字结构展平网格</source>
        <translation>頁面邊界不足以建立文字結構展平網格</translation>
    </message>
    <message>
        <source>检测到曲面单页，将使用四边界与文字行自动展平</source>
        <translation>偵測到曲面單頁，將使用四邊界與文字行自動展平</translation>
    </message>
    <message>
        <source>检测到平整单页，将执行四点透视矫正</source>
        <translation>偵測到平整單頁，將執行四點透視校正</translation>
    </message>
    <message>
        <source>未能安全处理当前页面，已保留完整原图</source>
        <translation>未能安全處理目前頁面，已保留完整原圖</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/tool_engine_routing</name>
    <message>
        <source>该工具由识别或文档控制器执行，不进入图像引擎</source>
        <translation>此工具由辨識或文件控制器執行，不進入影像引擎</translation>
    </message>
    <message>
        <source>强类型工具没有匹配的图像引擎路由</source>
        <translation>強型別工具沒有相符的影像引擎路由</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/tools/tool_validation</name>
    <message>
        <source>旋转模式未注册</source>
        <translation>旋轉模式未註冊</translation>
    </message>
    <message>
        <source>快捷旋转至少需要一个命令</source>
        <translation>快速旋轉至少需要一個命令</translation>
    </message>
    <message>
        <source>快捷旋转命令未注册</source>
        <translation>快速旋轉命令未註冊</translation>
    </message>
    <message>
        <source>自定义旋转角度必须位于 -180 到 180 度</source>
        <translation>自訂旋轉角度必須介於 -180 到 180 度</translation>
    </message>
    <message>
        <source>目标图像尺寸无效</source>
        <translation>目標影像尺寸無效</translation>
    </message>
    <message>
        <source>缩放模式未注册</source>
        <translation>縮放模式未註冊</translation>
    </message>
    <message>
        <source>缩放质量必须位于 1 到 100</source>
        <translation>縮放品質必須介於 1 到 100</translation>
    </message>
    <message>
        <source>公文标题类型未注册</source>
        <translation>公文標題類型未註冊</translation>
    </message>
    <message>
        <source>公文标题目标颜色无效</source>
        <translation>公文標題目標顏色無效</translation>
    </message>
    <message>
        <source>色彩调节值必须位于 -100 到 100</source>
        <translation>色彩調整值必須介於 -100 到 100</translation>
    </message>
    <message>
        <source>文字粗细必须位于 -100 到 100</source>
        <translation>文字粗細必須介於 -100 到 100</translation>
    </message>
    <message>
        <source>色彩模式超出已注册范围</source>
        <translation>色彩模式超出已註冊範圍</translation>
    </message>
    <message>
        <source>文档增强参数超出有效范围</source>
        <translation>文件增強參數超出有效範圍</translation>
    </message>
    <message>
        <source>文字水印参数无效</source>
        <translation>文字浮水印參數無效</translation>
    </message>
    <message>
        <source>空白页删除强度必须位于 -50 到 50</source>
        <translation>空白頁刪除強度必須介於 -50 到 50</translation>
    </message>
    <message>
        <source>孔洞填充半径范围无效</source>
        <translation>孔洞填補半徑範圍無效</translation>
    </message>
    <message>
        <source>孔洞检测区域或孔径范围无效</source>
        <translation>孔洞偵測區域或孔徑範圍無效</translation>
    </message>
    <message>
        <source>去水印强度必须位于 0 到 100</source>
        <translation>去除浮水印強度必須介於 0 到 100</translation>
    </message>
    <message>
        <source>去黑边灵敏度无效</source>
        <translation>去除黑邊靈敏度無效</translation>
    </message>
    <message>
        <source>自动纠偏参数无效</source>
        <translation>自動校正傾斜參數無效</translation>
    </message>
    <message>
        <source>圆角半径无效</source>
        <translation>圓角半徑無效</translation>
    </message>
    <message>
        <source>工具参数类型与注册声明不一致</source>
        <translation>工具參數類型與註冊宣告不一致</translation>
    </message>
    <message>
        <source>工具未注册</source>
        <translation>工具未註冊</translation>
    </message>
    <message>
        <source>工具调用必须指定唯一且已注册的执行范围</source>
        <translation>工具呼叫必須指定唯一且已註冊的執行範圍</translation>
    </message>
    <message>
        <source>工具不支持当前单页或批量范围</source>
        <translation>工具不支援目前的單頁或批次範圍</translation>
    </message>
    <message>
        <source>工具不支持预览</source>
        <translation>工具不支援預覽</translation>
    </message>
    <message>
        <source>预览缩放比例无效</source>
        <translation>預覽縮放比例無效</translation>
    </message>
    <message>
        <source>选区必须是页面内有效的归一化矩形</source>
        <translation>選取範圍必須是頁面內有效的正規化矩形</translation>
    </message>
    <message>
        <source>该工具不接受选区</source>
        <translation>此工具不接受選取範圍</translation>
    </message>
    <message>
        <source>该工具必须提供选区</source>
        <translation>此工具必須提供選取範圍</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_model</name>
    <message>
        <source>无法读取 %1</source>
        <translation>無法讀取 %1</translation>
    </message>
    <message>
        <source>JSON 无效: %1 (%2)</source>
        <translation>JSON 無效: %1 (%2)</translation>
    </message>
    <message>
        <source>%1页面实例分割模型包不存在: %2</source>
        <translation>%1頁面實例分割模型套件不存在: %2</translation>
    </message>
    <message>
        <source>性能优先</source>
        <translation>效能優先</translation>
    </message>
    <message>
        <source>质量优先</source>
        <translation>品質優先</translation>
    </message>
    <message>
        <source>页面实例分割模型 manifest 契约无效</source>
        <translation>頁面實例分割模型的 manifest 約定無效</translation>
    </message>
    <message>
        <source>页面实例分割模型包缺少输出契约、标签或许可证</source>
        <translation>頁面實例分割模型套件缺少輸出約定、標籤或授權</translation>
    </message>
    <message>
        <source>页面实例分割模型文件缺失或 SHA-256 不匹配</source>
        <translation>頁面實例分割模型檔案遺失或 SHA-256 不符</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-imaging/vision/page_instance_segmenter</name>
    <message>
        <source>输入图片为空</source>
        <translation>輸入影像為空</translation>
    </message>
    <message>
        <source>模型输出缺失或包含 NaN/Inf</source>
        <translation>模型輸出遺失或包含 NaN/Inf</translation>
    </message>
    <message>
        <source>模型输出 shape 与 manifest 契约不一致</source>
        <translation>模型輸出的 shape 與 manifest 約定不一致</translation>
    </message>
    <message>
        <source>模型输出数据长度无效</source>
        <translation>模型輸出資料長度無效</translation>
    </message>
    <message>
        <source>模型输出包含无效或越界页面框</source>
        <translation>模型輸出包含無效或超出範圍的頁面框</translation>
    </message>
    <message>
        <source>页面实例分割处理失败</source>
        <translation>頁面實例分割處理失敗</translation>
    </message>
    <message>
        <source>内存不足，无法缩放输入图片</source>
        <translation>記憶體不足，無法縮放輸入圖片</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/backends/qt_camera_backend</name>
    <message>
        <source>当前设备不支持%1设置。</source>
        <translation>目前裝置不支援%1設定。</translation>
    </message>
    <message>
        <source>当前没有已打开的摄像头设备。</source>
        <translation>目前沒有已開啟的攝影機裝置。</translation>
    </message>
    <message>
        <source>当前设备或系统驱动未开放通用摄像头参数。</source>
        <translation>目前裝置或系統驅動程式未開放通用攝影機參數。</translation>
    </message>
    <message>
        <source>曝光补偿</source>
        <translation>曝光補償</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>白平衡</translation>
    </message>
    <message>
        <source>对焦</source>
        <translation>對焦</translation>
    </message>
    <message>
        <source>变焦</source>
        <translation>變焦</translation>
    </message>
    <message>
        <source>高拍仪已打开但未返回画面，请重新插拔设备或点击刷新后重试。</source>
        <translation>高拍儀已開啟但未傳回畫面，請重新插拔裝置或點擊重新整理後重試。</translation>
    </message>
    <message>
        <source>请先选择高拍仪设备。</source>
        <translation>請先選擇高拍儀裝置。</translation>
    </message>
    <message>
        <source>没有相机权限，请在系统设置中允许本软件使用相机。</source>
        <translation>沒有相機權限，請在系統設定中允許本軟體使用相機。</translation>
    </message>
    <message>
        <source>没有找到高拍仪，请检查设备连接后重试。</source>
        <translation>沒有找到高拍儀，請檢查裝置連線後重試。</translation>
    </message>
    <message>
        <source>高拍仪预览异常，请重新连接设备后重试。</source>
        <translation>高拍儀預覽異常，請重新連線裝置後重試。</translation>
    </message>
    <message>
        <source>高分辨率静态帧转换失败</source>
        <translation>高解析度靜態影格轉換失敗</translation>
    </message>
    <message>
        <source>高分辨率静态帧尺寸校验失败</source>
        <translation>高解析度靜態影格尺寸校驗失敗</translation>
    </message>
    <message>
        <source>按当前预览分辨率拍照时未收到有效静态帧</source>
        <translation>以目前預覽解析度拍照時未收到有效靜態影格</translation>
    </message>
    <message>
        <source>高拍仪返回的静态图像为空</source>
        <translation>高拍儀傳回的靜態影像為空</translation>
    </message>
    <message>
        <source>高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4</source>
        <translation>高拍儀拍照尺寸與目前預覽不一致：預覽 %1×%2，實際 %3×%4</translation>
    </message>
    <message>
        <source>当前设备无法单独拍照</source>
        <translation>目前裝置無法單獨拍照</translation>
    </message>
    <message>
        <source>高拍仪自动曝光初始化失败，请重新打开设备后再拍照。</source>
        <translation>高拍儀自動曝光初始化失敗，請重新開啟裝置後再拍照。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/camera_capture_service</name>
    <message>
        <source>没有相机权限，请在系统设置中允许本软件使用相机。</source>
        <translation>沒有相機權限，請在系統設定中允許本軟體使用相機。</translation>
    </message>
    <message>
        <source>上一张静态照片仍在采集中，请稍候</source>
        <translation>上一張靜態照片仍在擷取中，請稍候</translation>
    </message>
    <message>
        <source>当前没有可用于拍照的预览画面</source>
        <translation>目前沒有可用於拍照的預覽畫面</translation>
    </message>
    <message>
        <source>当前设备无法单独拍照</source>
        <translation>目前裝置無法單獨拍照</translation>
    </message>
    <message>
        <source>静态拍照等待超时</source>
        <translation>靜態拍照等待逾時</translation>
    </message>
    <message>
        <source>高拍仪返回的静态图像为空</source>
        <translation>高拍儀傳回的靜態影像為空</translation>
    </message>
    <message>
        <source>高拍仪拍照尺寸与当前预览不一致：预览 %1×%2，实际 %3×%4。请重新连接设备后重试。</source>
        <translation>高拍儀拍照尺寸與目前預覽不一致：預覽 %1×%2，實際 %3×%4。請重新連線裝置後重試。</translation>
    </message>
    <message>
        <source>静态拍照失败，且没有可用的预览画面</source>
        <translation>靜態拍照失敗，且沒有可用的預覽畫面</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/camera_device_role_manager</name>
    <message>
        <source>无法创建设备角色配置目录</source>
        <translation>無法建立裝置角色設定目錄</translation>
    </message>
    <message>
        <source>无法保存设备角色配置</source>
        <translation>無法儲存裝置角色設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/camera/uvccamerawrapper</name>
    <message>
        <source>请先选择高拍仪设备。</source>
        <translation>請先選擇高拍儀裝置。</translation>
    </message>
    <message>
        <source>无法打开所选设备，请刷新设备列表后重试。</source>
        <translation>無法開啟所選裝置，請重新整理裝置清單後重試。</translation>
    </message>
    <message>
        <source>当前没有已打开的摄像头设备。</source>
        <translation>目前沒有已開啟的攝影機裝置。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/sanewrapper</name>
    <message>
        <source>扫描仪卡纸，请清理后重试。</source>
        <translation>掃描器卡紙，請清除後重試。</translation>
    </message>
    <message>
        <source>扫描仪盖板未关好，请关闭盖板后重试。</source>
        <translation>掃描器蓋板未關好，請關閉蓋板後重試。</translation>
    </message>
    <message>
        <source>扫描仪正在被占用，请关闭其他扫描程序后重试。</source>
        <translation>掃描器正被佔用，請關閉其他掃描程式後重試。</translation>
    </message>
    <message>
        <source>没有访问扫描仪的权限，请检查系统权限设置。</source>
        <translation>沒有存取掃描器的權限，請檢查系統權限設定。</translation>
    </message>
    <message>
        <source>扫描仪送纸器为空，请放入纸张后重试。</source>
        <translation>掃描器送紙器為空，請放入紙張後重試。</translation>
    </message>
    <message>
        <source>扫描仪通信失败：%1</source>
        <translation>掃描器通訊失敗：%1</translation>
    </message>
    <message>
        <source>扫描仪查找失败，请检查设备连接后刷新列表。</source>
        <translation>尋找掃描器失敗，請檢查裝置連線後重新整理清單。</translation>
    </message>
    <message>
        <source>扫描功能暂不可用，请重启软件后重试。</source>
        <translation>掃描功能暫不可用，請重新啟動軟體後重試。</translation>
    </message>
    <message>
        <source>无法打开扫描仪设备，请检查连接、权限或驱动。</source>
        <translation>無法開啟掃描器裝置，請檢查連線、權限或驅動程式。</translation>
    </message>
    <message>
        <source>当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。</source>
        <translation>目前的掃描器不支援所選亮度，請將亮度恢復為 0 後重試。</translation>
    </message>
    <message>
        <source>扫描仪返回了不支持的图像格式。</source>
        <translation>掃描器傳回了不支援的影像格式。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/twainwrapper</name>
    <message>
        <source>扫描仪访问被拒绝或正在被占用，请关闭其他扫描程序后重试。</source>
        <translation>掃描器存取被拒或正被佔用，請關閉其他掃描程式後重試。</translation>
    </message>
    <message>
        <source>扫描仪发生卡纸，请清理卡纸后重新开始扫描。</source>
        <translation>掃描器發生卡紙，請清除卡紙後重新開始掃描。</translation>
    </message>
    <message>
        <source>扫描仪检测到多张纸同时进纸，请整理纸张后重新开始扫描。</source>
        <translation>掃描器偵測到多張紙同時進紙，請整理紙張後重新開始掃描。</translation>
    </message>
    <message>
        <source>扫描仪未就绪，请检查电源和连接后重试。</source>
        <translation>掃描器未就緒，請檢查電源和連線後重試。</translation>
    </message>
    <message>
        <source>扫描仪盖板未关好，请关闭盖板后重试。</source>
        <translation>掃描器蓋板未關好，請關閉蓋板後重試。</translation>
    </message>
    <message>
        <source>进纸器中没有纸张，请放入纸张后重新开始扫描。</source>
        <translation>進紙器中沒有紙張，請放入紙張後重新開始掃描。</translation>
    </message>
    <message>
        <source>扫描仪没有正确返回当前页面，请检查卡纸、连接或驱动状态。</source>
        <translation>掃描器沒有正確傳回目前頁面，請檢查卡紙、連線或驅動程式狀態。</translation>
    </message>
    <message>
        <source>扫描仪返回的内存图像格式不受支持。</source>
        <translation>掃描器傳回的記憶體影像格式不受支援。</translation>
    </message>
    <message>
        <source>扫描仪返回了未协商的位深或颜色格式。</source>
        <translation>掃描器傳回了未協商的位元深度或色彩格式。</translation>
    </message>
    <message>
        <source>无法分配扫描仪内存传输缓冲区。</source>
        <translation>無法配置掃描器記憶體傳輸緩衝區。</translation>
    </message>
    <message>
        <source>扫描仪返回的图像条带不连续或长度无效。</source>
        <translation>掃描器傳回的影像條帶不連續或長度無效。</translation>
    </message>
    <message>
        <source>扫描仪返回的图像条带数量异常。</source>
        <translation>掃描器傳回的影像條帶數量異常。</translation>
    </message>
    <message>
        <source>扫描仪内存传输资源不足，后续扫描将改用兼容模式。</source>
        <translation>掃描器記憶體傳輸資源不足，後續掃描將改用相容模式。</translation>
    </message>
    <message>
        <source>无法访问扫描仪返回的图像内存。</source>
        <translation>無法存取掃描器傳回的影像記憶體。</translation>
    </message>
    <message>
        <source>扫描仪无法结束当前页面传输，请检查设备状态后重试。</source>
        <translation>掃描器無法結束目前頁面的傳輸，請檢查裝置狀態後重試。</translation>
    </message>
    <message>
        <source>扫描仪未接受当前扫描参数，请调整来源、分辨率或色彩后重试。</source>
        <translation>掃描器未接受目前的掃描參數，請調整來源、解析度或色彩後重試。</translation>
    </message>
    <message>
        <source>扫描启动失败，请检查设备连接和占用情况后重试。</source>
        <translation>掃描啟動失敗，請檢查裝置連線及占用情況後重試。</translation>
    </message>
    <message>
        <source>此扫描仪驱动不支持无窗口扫描，请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>此掃描器驅動程式不支援無視窗掃描，請更新驅動程式或選擇其他可用裝置。</translation>
    </message>
    <message>
        <source>此扫描仪驱动无法关闭提示窗口，请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>此掃描器驅動程式無法關閉提示視窗，請更新驅動程式或選擇其他可用裝置。</translation>
    </message>
    <message>
        <source>缺少 64 位 TWAIN 组件，请重新安装完整版本。</source>
        <translation>缺少 64 位元 TWAIN 元件，請重新安裝完整版本。</translation>
    </message>
    <message>
        <source>随软件提供的 64 位 TWAIN 组件无法加载，请重新安装软件。</source>
        <translation>隨軟體提供的 64 位元 TWAIN 元件無法載入，請重新安裝軟體。</translation>
    </message>
    <message>
        <source>64 位 TWAIN 组件无效或已损坏，请重新安装软件。</source>
        <translation>64 位元 TWAIN 元件無效或已損毀，請重新安裝軟體。</translation>
    </message>
    <message>
        <source>无法启动扫描功能，请重启软件后重试。</source>
        <translation>無法啟動掃描功能，請重新啟動軟體後重試。</translation>
    </message>
    <message>
        <source>TWAIN 2.x 驱动管理器未提供完整内存接口，为避免驱动崩溃已停止扫描。</source>
        <translation>TWAIN 2.x 驅動程式管理員未提供完整記憶體介面，為避免驅動程式當機已停止掃描。</translation>
    </message>
    <message>
        <source>无法打开扫描仪，请检查设备是否被占用。</source>
        <translation>無法開啟掃描器，請檢查裝置是否被占用。</translation>
    </message>
    <message>
        <source>未找到所选扫描仪，请检查设备连接后刷新列表。</source>
        <translation>找不到所選掃描器，請檢查裝置連線後重新整理清單。</translation>
    </message>
    <message>
        <source>扫描仪驱动未接受无窗口扫描，已停止本次扫描。请更新扫描仪驱动或选择其他可用设备。</source>
        <translation>掃描器驅動程式未接受無視窗掃描，已停止本次掃描。請更新驅動程式或選擇其他可用裝置。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/platform/wiawrapper</name>
    <message>
        <source>无法打开扫描仪，请检查设备是否被占用以及系统权限。</source>
        <translation>無法開啟掃描器，請檢查裝置是否被佔用以及系統權限。</translation>
    </message>
    <message>
        <source>扫描仪尚未就绪，请重新选择设备。</source>
        <translation>掃描器尚未就緒，請重新選擇裝置。</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未提供或未接受所选的正反面模式，请更新驱动或改用受支持的扫描来源。</source>
        <translation>目前的 Windows 掃描驅動程式未提供或未接受所選的正反面模式，請更新驅動程式或改用支援的掃描來源。</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动不支持所选扫描来源，请选择设备实际支持的来源。</source>
        <translation>目前的 Windows 掃描驅動程式不支援所選掃描來源，請選擇裝置實際支援的來源。</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动没有可传输的扫描项。</source>
        <translation>目前的 Windows 掃描驅動程式沒有可傳輸的掃描項目。</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未接受背面或双面设置，已停止扫描以避免错误采集正面。</source>
        <translation>目前的 Windows 掃描驅動程式未接受背面或雙面設定，已停止掃描以避免誤擷取正面。</translation>
    </message>
    <message>
        <source>当前 Windows 扫描驱动未接受所选扫描来源，已停止扫描。</source>
        <translation>目前的 Windows 掃描驅動程式未接受所選掃描來源，已停止掃描。</translation>
    </message>
    <message>
        <source>当前扫描仪不支持所选亮度，请将亮度恢复为 0 后重试。</source>
        <translation>目前的掃描器不支援所選亮度，請將亮度恢復為 0 後重試。</translation>
    </message>
    <message>
        <source>无法创建临时目录</source>
        <translation>無法建立暫存資料夾</translation>
    </message>
    <message>
        <source>当前扫描仪无法传输图像，请更新驱动或更换扫描方式。</source>
        <translation>目前的掃描器無法傳輸影像，請更新驅動程式或更換掃描方式。</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>掃描已取消</translation>
    </message>
    <message>
        <source>扫描仪卡纸，请清理后重试。</source>
        <translation>掃描器卡紙，請清除後重試。</translation>
    </message>
    <message>
        <source>扫描仪送纸器为空，请放入纸张后重试。</source>
        <translation>掃描器送紙器為空，請放入紙張後重試。</translation>
    </message>
    <message>
        <source>扫描启动失败，请检查设备连接和占用情况后重试。</source>
        <translation>掃描啟動失敗，請檢查裝置連線和佔用情況後重試。</translation>
    </message>
    <message>
        <source>扫描完成，但没有获取到图像，请重试。</source>
        <translation>掃描完成，但沒有取得影像，請重試。</translation>
    </message>
    <message>
        <source>无法查找扫描仪，请检查设备连接和系统权限。</source>
        <translation>無法尋找掃描器，請檢查裝置連線和系統權限。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/scanner_service</name>
    <message>
        <source>本次扫描已停止，已扫描页面会继续处理。处理完成后，请继续扫描剩余纸张。</source>
        <translation>本次掃描已停止，已掃描頁面會繼續處理。處理完成後，請繼續掃描剩餘紙張。</translation>
    </message>
    <message>
        <source>无法创建扫描入口暂存目录</source>
        <translation>無法建立掃描入口暫存目錄</translation>
    </message>
    <message>
        <source>扫描入口暂存目录不属于当前用户，已拒绝使用</source>
        <translation>掃描入口暫存目錄不屬於目前使用者，已拒絕使用</translation>
    </message>
    <message>
        <source>无法读取扫描仪入口文件：%1</source>
        <translation>無法讀取掃描器入口檔案：%1</translation>
    </message>
    <message>
        <source>扫描页复制到入口暂存区失败，可能是磁盘空间不足</source>
        <translation>掃描頁複製到入口暫存區失敗，可能是磁碟空間不足</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-integration/scanner/scanner_service_backend</name>
    <message>
        <source>当前设备暂不支持扫描，请更换设备或联系技术人员。</source>
        <translation>目前的裝置暫不支援掃描，請更換裝置或聯絡技術人員。</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>掃描已取消</translation>
    </message>
    <message>
        <source>设备已发现，可以开始扫描。</source>
        <translation>已找到裝置，可以開始掃描。</translation>
    </message>
    <message>
        <source>没有扫描到页面，请确认已放好纸张后重试。</source>
        <translation>沒有掃描到頁面，請確認已放好紙張後重試。</translation>
    </message>
    <message>
        <source>没有扫描到页面</source>
        <translation>沒有掃描到頁面</translation>
    </message>
    <message>
        <source>无法启动 TWAIN 扫描任务，请重试。</source>
        <translation>無法啟動 TWAIN 掃描工作，請重試。</translation>
    </message>
    <message>
        <source>无法打开扫描仪设备，请检查连接、权限或驱动。</source>
        <translation>無法開啟掃描器裝置，請檢查連線、權限或驅動程式。</translation>
    </message>
    <message>
        <source>扫描仪报告送纸器无纸，请核对页面；如仍有纸，请检查进纸状态后继续扫描</source>
        <translation>掃描器回報送紙器無紙，請核對頁面；如仍有紙，請檢查進紙狀態後繼續掃描</translation>
    </message>
    <message>
        <source>当前扫描方式暂不支持取消。</source>
        <translation>目前的掃描方式暫不支援取消。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/model/model_registry</name>
    <message>
        <source>文档方向分类</source>
        <translation>文件方向分類</translation>
    </message>
    <message>
        <source>文档去畸变/展平</source>
        <translation>文件去畸變/展平</translation>
    </message>
    <message>
        <source>文本行方向</source>
        <translation>文字行方向</translation>
    </message>
    <message>
        <source>版面分析 (PP-DocLayoutV3)</source>
        <translation>版面分析 (PP-DocLayoutV3)</translation>
    </message>
    <message>
        <source>表格结构恢复</source>
        <translation>表格結構還原</translation>
    </message>
    <message>
        <source>印章/特殊区域</source>
        <translation>印章/特殊區域</translation>
    </message>
    <message>
        <source>公式识别</source>
        <translation>公式辨識</translation>
    </message>
    <message>
        <source>模型目录不存在：%1</source>
        <translation>模型目錄不存在：%1</translation>
    </message>
    <message>
        <source>ONNX 模型就绪：%1 (%2)</source>
        <translation>ONNX 模型就緒：%1 (%2)</translation>
    </message>
    <message>
        <source>缺少模型文件：%1（或 inference.json）</source>
        <translation>缺少模型檔案：%1（或 inference.json）</translation>
    </message>
    <message>
        <source>缺少模型文件：%1</source>
        <translation>缺少模型檔案：%1</translation>
    </message>
    <message>
        <source>模型就绪：%1</source>
        <translation>模型就緒：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage</name>
    <message>
        <source>文档方向分类</source>
        <translation>文件方向分類</translation>
    </message>
    <message>
        <source>doc_orientation 未初始化，跳过</source>
        <translation>doc_orientation 未初始化，跳過</translation>
    </message>
    <message>
        <source>输入图像为空，跳过</source>
        <translation>輸入影像為空，跳過</translation>
    </message>
    <message>
        <source>doc_orientation 模型加载失败：%1</source>
        <translation>doc_orientation 模型載入失敗：%1</translation>
    </message>
    <message>
        <source>图像预处理失败</source>
        <translation>影像前處理失敗</translation>
    </message>
    <message>
        <source>推理引擎返回空结果</source>
        <translation>推論引擎傳回空結果</translation>
    </message>
    <message>
        <source>分类结果无效</source>
        <translation>分類結果無效</translation>
    </message>
    <message>
        <source>页面已正向 (置信度 %1)</source>
        <translation>頁面已正向 (信賴度 %1)</translation>
    </message>
    <message>
        <source>已旋转 %1° (置信度 %2)</source>
        <translation>已旋轉 %1° (信賴度 %2)</translation>
    </message>
    <message>
        <source>预测角度 %1° 但置信度 %2 低于阈值，保留原图</source>
        <translation>預測角度 %1° 但信賴度 %2 低於閾值，保留原圖</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage</name>
    <message>
        <source>文档去畸变/展平</source>
        <translation>文件去畸變/展平</translation>
    </message>
    <message>
        <source>doc_unwarping stage 骨架已就绪，模型推理待接入</source>
        <translation>doc_unwarping stage 骨架已就緒，模型推論待接入</translation>
    </message>
    <message>
        <source>doc_unwarping 未初始化，跳过</source>
        <translation>doc_unwarping 未初始化，跳過</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/layout/layout_stage</name>
    <message>
        <source>版面分析 (PP-DocLayoutV3)</source>
        <translation>版面分析 (PP-DocLayoutV3)</translation>
    </message>
    <message>
        <source>layout 未初始化或输入无效，跳过</source>
        <translation>layout 未初始化或輸入無效，跳過</translation>
    </message>
    <message>
        <source>layout 模型加载失败：%1</source>
        <translation>layout 模型載入失敗：%1</translation>
    </message>
    <message>
        <source>输入图像尺寸无效</source>
        <translation>輸入影像尺寸無效</translation>
    </message>
    <message>
        <source>layout 推理返回空</source>
        <translation>layout 推論傳回空</translation>
    </message>
    <message>
        <source>layout 输出格式错误</source>
        <translation>layout 輸出格式錯誤</translation>
    </message>
    <message>
        <source>检出 %1 个区域</source>
        <translation>偵測到 %1 個區域</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/ocr/ocr_stage</name>
    <message>
        <source>ocr 未初始化，跳过</source>
        <translation>ocr 未初始化，跳過</translation>
    </message>
    <message>
        <source>OCR provider 未设置，跳过</source>
        <translation>OCR provider 未設定，跳過</translation>
    </message>
    <message>
        <source>OCR provider 初始化失败</source>
        <translation>OCR provider 初始化失敗</translation>
    </message>
    <message>
        <source>输入图像为空，跳过</source>
        <translation>輸入影像為空，跳過</translation>
    </message>
    <message>
        <source>OCR 识别 %1 个文本行</source>
        <translation>OCR 辨識 %1 個文字行</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/table/table_stage</name>
    <message>
        <source>表格结构恢复</source>
        <translation>表格結構還原</translation>
    </message>
    <message>
        <source>table 未初始化或输入无效，跳过</source>
        <translation>table 未初始化或輸入無效，跳過</translation>
    </message>
    <message>
        <source>table 模型加载失败：%1</source>
        <translation>table 模型載入失敗：%1</translation>
    </message>
    <message>
        <source>表格识别 %1 个表格</source>
        <translation>表格辨識 %1 個表格</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage</name>
    <message>
        <source>文本行方向</source>
        <translation>文字行方向</translation>
    </message>
    <message>
        <source>textline_orientation stage 骨架已就绪，模型推理待接入</source>
        <translation>textline_orientation stage 骨架已就緒，模型推論待接入</translation>
    </message>
    <message>
        <source>textline_orientation 未初始化，跳过</source>
        <translation>textline_orientation 未初始化，跳過</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-recognition/recognition/recognition_gateway</name>
    <message>
        <source>文字识别暂不可用，请重启软件后重试；若问题持续，请联系技术支持。</source>
        <translation>文字辨識暫時無法使用，請重新啟動軟體後再試；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>文字识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>文字辨識失敗，請再試一次；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>条码识别失败，请重试；若问题持续，请联系技术支持。</source>
        <translation>條碼辨識失敗，請再試一次；若問題持續，請聯絡技術支援。</translation>
    </message>
    <message>
        <source>OCR 输入图像为空</source>
        <translation>OCR 輸入影像為空</translation>
    </message>
    <message>
        <source>条码识别输入图像为空</source>
        <translation>條碼辨識輸入影像為空</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend</name>
    <message>
        <source>另存为失败</source>
        <translation>另存新檔失敗</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>匯出失敗</translation>
    </message>
    <message>
        <source>另存为完成</source>
        <translation>另存新檔完成</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>匯出完成</translation>
    </message>
    <message>
        <source>未识别的导出格式：%1</source>
        <translation>無法辨識的匯出格式：%1</translation>
    </message>
    <message>
        <source>没有可导出的页面</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>当前导出方式暂不可用</source>
        <translation>目前的匯出方式暫時無法使用</translation>
    </message>
    <message>
        <source>JPG 图片</source>
        <translation>JPG 圖片</translation>
    </message>
    <message>
        <source>PNG 图片</source>
        <translation>PNG 圖片</translation>
    </message>
    <message>
        <source>BMP 图片</source>
        <translation>BMP 圖片</translation>
    </message>
    <message>
        <source>TIFF 图片</source>
        <translation>TIFF 圖片</translation>
    </message>
    <message>
        <source>该导出计划未绑定格式执行器：%1</source>
        <translation>此匯出計畫未綁定格式執行器：%1</translation>
    </message>
    <message>
        <source>正在另存为 PDF</source>
        <translation>正在另存為 PDF</translation>
    </message>
    <message>
        <source>正在导出 PDF</source>
        <translation>正在匯出 PDF</translation>
    </message>
    <message>
        <source>正在另存为 OFD</source>
        <translation>正在另存為 OFD</translation>
    </message>
    <message>
        <source>正在导出 OFD</source>
        <translation>正在匯出 OFD</translation>
    </message>
    <message>
        <source>正在写出文件</source>
        <translation>正在寫入檔案</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend_images</name>
    <message>
        <source>第 %1 页无法读取</source>
        <translation>第 %1 頁無法讀取</translation>
    </message>
    <message>
        <source>正在导出%1</source>
        <translation>正在匯出%1</translation>
    </message>
    <message>
        <source>正在写出 %1 张</source>
        <translation>正在寫入 %1 張</translation>
    </message>
    <message>
        <source>另存为已取消</source>
        <translation>另存新檔已取消</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>已将 %1 页合并导出为%2：%3</source>
        <translation>已將 %1 頁合併匯出為%2：%3</translation>
    </message>
    <message>
        <source>已导出 %1：%2</source>
        <translation>已匯出 %1：%2</translation>
    </message>
    <message>
        <source>已导出 %1 张%2到：%3</source>
        <translation>已匯出 %1 張%2到：%3</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>匯出失敗</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>匯出失敗：%1</translation>
    </message>
    <message>
        <source>正在写出 %1 / %2</source>
        <translation>正在寫入 %1 / %2</translation>
    </message>
    <message>
        <source>第 %1 页未能导出：%2</source>
        <translation>第 %1 頁未能匯出：%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/export_format_executor_backend_split</name>
    <message>
        <source>当前逐页导出方式暂不可用</source>
        <translation>目前的逐頁匯出方式暫時無法使用</translation>
    </message>
    <message>
        <source>未识别的导出格式</source>
        <translation>無法辨識的匯出格式</translation>
    </message>
    <message>
        <source>逐页导出需要至少 2 页文档</source>
        <translation>逐頁匯出需要至少 2 頁的文件</translation>
    </message>
    <message>
        <source>正在逐页导出 %1</source>
        <translation>正在逐頁匯出 %1</translation>
    </message>
    <message>
        <source>准备导出 %1 页</source>
        <translation>準備匯出 %1 頁</translation>
    </message>
    <message>
        <source>另存为已取消</source>
        <translation>另存新檔已取消</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>已逐页导出 %1 个 %2 到：%3</source>
        <translation>已逐頁匯出 %1 個 %2 到：%3</translation>
    </message>
    <message>
        <source>逐页导出失败</source>
        <translation>逐頁匯出失敗</translation>
    </message>
    <message>
        <source>逐页导出失败：%1</source>
        <translation>逐頁匯出失敗：%1</translation>
    </message>
    <message>
        <source>正在处理 %1 / %2</source>
        <translation>正在處理 %1 / %2</translation>
    </message>
    <message>
        <source>第 %1 页导出失败</source>
        <translation>第 %1 頁匯出失敗</translation>
    </message>
    <message>
        <source>已完成 %1 / %2</source>
        <translation>已完成 %1 / %2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/planning/conversion_planner</name>
    <message>
        <source>校验当前文档</source>
        <translation>檢查目前文件</translation>
    </message>
    <message>
        <source>等待有效文档</source>
        <translation>等待有效的文件</translation>
    </message>
    <message>
        <source>准备页面位图数据</source>
        <translation>準備頁面點陣圖資料</translation>
    </message>
    <message>
        <source>准备可检索文本层</source>
        <translation>準備可搜尋的文字層</translation>
    </message>
    <message>
        <source>正在准备页面和表格内容</source>
        <translation>正在準備頁面和表格內容</translation>
    </message>
    <message>
        <source>写出%1</source>
        <translation>寫入%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/planning/export_request_builder</name>
    <message>
        <source>未选择保存位置</source>
        <translation>未選擇儲存位置</translation>
    </message>
    <message>
        <source>导出计划无效</source>
        <translation>匯出計畫無效</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/registry/export_format_registry</name>
    <message>
        <source>DOCX(版式)</source>
        <translation>DOCX(版面)</translation>
    </message>
    <message>
        <source>导出版式还原 Word 文档</source>
        <translation>匯出保留版面配置的 Word 文件</translation>
    </message>
    <message>
        <source>导出已识别的表格为 Excel 文档</source>
        <translation>將已辨識的表格匯出為 Excel 文件</translation>
    </message>
    <message>
        <source>国标 OFD 版式文档</source>
        <translation>國家標準 OFD 版式文件</translation>
    </message>
    <message>
        <source>双层OFD(OCR)</source>
        <translation>雙層OFD(OCR)</translation>
    </message>
    <message>
        <source>OFD 含 OCR 文本层，可搜索可复制</source>
        <translation>OFD 含 OCR 文字層，可搜尋、可複製</translation>
    </message>
    <message>
        <source>通用 PDF 文档</source>
        <translation>通用 PDF 文件</translation>
    </message>
    <message>
        <source>双层PDF(OCR)</source>
        <translation>雙層PDF(OCR)</translation>
    </message>
    <message>
        <source>PDF 含 OCR 文本层，可搜索可复制</source>
        <translation>PDF 含 OCR 文字層，可搜尋、可複製</translation>
    </message>
    <message>
        <source>导出已识别的纯文本</source>
        <translation>匯出已辨識的純文字</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>PDF 文件</source>
        <translation>PDF 文件</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF 文件 (*.pdf)</translation>
    </message>
    <message>
        <source>双层 PDF (含 OCR 文本层)</source>
        <translation>雙層 PDF (含 OCR 文字層)</translation>
    </message>
    <message>
        <source>双层 PDF (含 OCR 文本层) (*.pdf)</source>
        <translation>雙層 PDF (含 OCR 文字層) (*.pdf)</translation>
    </message>
    <message>
        <source>OFD 文件</source>
        <translation>OFD 文件</translation>
    </message>
    <message>
        <source>OFD 文件 (*.ofd)</source>
        <translation>OFD 文件 (*.ofd)</translation>
    </message>
    <message>
        <source>双层 OFD (含 OCR 文本层)</source>
        <translation>雙層 OFD (含 OCR 文字層)</translation>
    </message>
    <message>
        <source>双层 OFD (含 OCR 文本层) (*.ofd)</source>
        <translation>雙層 OFD (含 OCR 文字層) (*.ofd)</translation>
    </message>
    <message>
        <source>Word 文档（版式）</source>
        <translation>Word 文件（版面）</translation>
    </message>
    <message>
        <source>Word 文档（版式） (*.docx)</source>
        <translation>Word 文件（版面） (*.docx)</translation>
    </message>
    <message>
        <source>Excel 文档 (OCR)</source>
        <translation>Excel 文件 (OCR)</translation>
    </message>
    <message>
        <source>Excel 文档 (OCR) (*.xlsx)</source>
        <translation>Excel 文件 (OCR) (*.xlsx)</translation>
    </message>
    <message>
        <source>纯文本 (OCR)</source>
        <translation>純文字 (OCR)</translation>
    </message>
    <message>
        <source>纯文本 (OCR) (*.txt)</source>
        <translation>純文字 (OCR) (*.txt)</translation>
    </message>
    <message>
        <source>JPG 图片</source>
        <translation>JPG 圖片</translation>
    </message>
    <message>
        <source>JPG 图片 (*.jpg *.jpeg)</source>
        <translation>JPG 圖片 (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>PNG 图片</source>
        <translation>PNG 圖片</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG 圖片 (*.png)</translation>
    </message>
    <message>
        <source>BMP 图片</source>
        <translation>BMP 圖片</translation>
    </message>
    <message>
        <source>BMP 图片 (*.bmp)</source>
        <translation>BMP 圖片 (*.bmp)</translation>
    </message>
    <message>
        <source>TIFF 图片</source>
        <translation>TIFF 圖片</translation>
    </message>
    <message>
        <source>TIFF 图片 (*.tif *.tiff)</source>
        <translation>TIFF 圖片 (*.tif *.tiff)</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/clipboard/clipboardimagewriter</name>
    <message>
        <source>复制失败：图像为空</source>
        <translation>複製失敗：影像為空</translation>
    </message>
    <message>
        <source>复制失败：系统剪贴板不可用</source>
        <translation>複製失敗：系統剪貼簿無法使用</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/batchprogressdialog</name>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/bookcorrectiondialog</name>
    <message>
        <source>书籍曲面人工校正</source>
        <translation>書籍曲面人工校正</translation>
    </message>
    <message>
        <source>应用并重新展平</source>
        <translation>套用並重新展平</translation>
    </message>
    <message>
        <source>拖动黄色书脊、红色左页边界和绿色右页边界控制点。原图不会被修改。</source>
        <translation>拖曳黃色書脊、紅色左頁邊界和綠色右頁邊界控制點。原圖不會被修改。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/filebatchrequestbuilder</name>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>请先在右侧参数区选择具体处理方式或设置有效参数。</source>
        <translation>請先在右側參數區選擇具體處理方式或設定有效參數。</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>选择输出文件夹（将为 %1 个文件各自生成 1 份输出）</source>
        <translation>選擇輸出資料夾（將為 %1 個檔案各自產生 1 份輸出）</translation>
    </message>
    <message>
        <source>批量保存</source>
        <translation>批次儲存</translation>
    </message>
    <message>
        <source>将以处理结果覆盖 %1 个源文件，操作不可撤销，是否继续？</source>
        <translation>將以處理結果覆蓋 %1 個來源檔案，操作無法復原，是否繼續？</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/nativefiledialoghelper</name>
    <message>
        <source>文件已存在</source>
        <translation>檔案已存在</translation>
    </message>
    <message>
        <source>按所选格式补上扩展名后，文件名变为“%1”，该文件已存在。要替换它吗？</source>
        <translation>依所選格式補上副檔名後，檔名變為「%1」，該檔案已存在。要取代它嗎？</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>取代</translation>
    </message>
    <message>
        <source>另外 %1 个文件</source>
        <translation>另外 %1 個檔案</translation>
    </message>
    <message>
        <source>以下文件格式不受支持，已忽略：</source>
        <translation>以下檔案格式不受支援，已略過：</translation>
    </message>
    <message>
        <source>所选文件格式不受支持，请重新选择：</source>
        <translation>所選檔案格式不受支援，請重新選擇：</translation>
    </message>
    <message>
        <source>不支持的文件格式</source>
        <translation>不支援的檔案格式</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/dialogs/singletoolpreviewdialog</name>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>正在生成预览…</source>
        <translation>正在產生預覽…</translation>
    </message>
    <message>
        <source>图像预览未能生成</source>
        <translation>影像預覽未能產生</translation>
    </message>
    <message>
        <source>正在使用页面实例模型识别页面形态…</source>
        <translation>正在使用頁面實例模型識別頁面形態…</translation>
    </message>
    <message>
        <source>处理 %1 个页面…</source>
        <translation>處理 %1 個頁面…</translation>
    </message>
    <message>
        <source>未获得可靠的页面处理结果</source>
        <translation>未獲得可靠的頁面處理結果</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage</name>
    <message>
        <source>正在检测扫描仪…</source>
        <translation>正在偵測掃描器…</translation>
    </message>
    <message>
        <source>扫描仪检测失败：%1</source>
        <translation>掃描器偵測失敗：%1</translation>
    </message>
    <message>
        <source>未发现扫描仪，请检查设备连接后刷新列表。</source>
        <translation>未發現掃描器，請檢查裝置連線後重新整理清單。</translation>
    </message>
    <message>
        <source>已发现 %1 台扫描仪。</source>
        <translation>已發現 %1 台掃描器。</translation>
    </message>
    <message>
        <source>正在扫描…%1%</source>
        <translation>正在掃描…%1%</translation>
    </message>
    <message>
        <source>请先选择扫描仪设备。</source>
        <translation>請先選擇掃描器裝置。</translation>
    </message>
    <message>
        <source>扫描仪尚未就绪，请等待检测完成或选择其它可用设备。</source>
        <translation>掃描器尚未就緒，請等待偵測完成或選擇其他可用裝置。</translation>
    </message>
    <message>
        <source>正在取消扫描…</source>
        <translation>正在取消掃描…</translation>
    </message>
    <message>
        <source>正在扫描…</source>
        <translation>正在掃描…</translation>
    </message>
    <message>
        <source>正在扫描并插入到第 %1 页位置…</source>
        <translation>正在掃描並插入到第 %1 頁位置…</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>開始掃描</translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>正在處理…</translation>
    </message>
    <message>
        <source>正在取消…</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>取消扫描</source>
        <translation>取消掃描</translation>
    </message>
    <message>
        <source>插入模式：采集页将插入当前文档第 %1 页后，同时按输出设置保存。</source>
        <translation>插入模式：採集頁將插入目前文件第 %1 頁後，同時依輸出設定儲存。</translation>
    </message>
    <message>
        <source>插入模式已开启，扫描后可插入当前文档。</source>
        <translation>插入模式已開啟，掃描後可插入目前文件。</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>待清空的採集工作階段已經失效</translation>
    </message>
    <message>
        <source>待清空的采集会话已经变化</source>
        <translation>待清空的採集工作階段已經變更</translation>
    </message>
    <message>
        <source>无法创建新的采集文档</source>
        <translation>無法建立新的採集文件</translation>
    </message>
    <message>
        <source>页面队列已清空。</source>
        <translation>頁面佇列已清空。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage_flow</name>
    <message>
        <source>，已删除 %1 页空白页</source>
        <translation>，已刪除 %1 頁空白頁</translation>
    </message>
    <message>
        <source>未检测到页面，请确认已放好纸张后重试。</source>
        <translation>未偵測到頁面，請確認已放好紙張後重試。</translation>
    </message>
    <message>
        <source>未检测到有效页面，请确认纸张和进纸状态后重试。</source>
        <translation>未偵測到有效頁面，請確認紙張和進紙狀態後重試。</translation>
    </message>
    <message>
        <source>扫描中断：%1。已保存已采集的 %2 页%3</source>
        <translation>掃描中斷：%1。已儲存已採集的 %2 頁%3</translation>
    </message>
    <message>
        <source>扫描结束，已保存 %1 页%2。%3</source>
        <translation>掃描結束，已儲存 %1 頁%2。%3</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 页，已自动保存%2</source>
        <translation>掃描完成，共 %1 頁，已自動儲存%2</translation>
    </message>
    <message>
        <source>第 %1 页
处理中…</source>
        <translation>第 %1 頁
處理中…</translation>
    </message>
    <message>
        <source>第 %1 页未能处理，本次扫描已停止。已扫描页面会继续处理；处理完成后，请从第 %1 页起重新放入该页及剩余纸张继续扫描。</source>
        <translation>第 %1 頁未能處理，本次掃描已停止。已掃描頁面會繼續處理；處理完成後，請從第 %1 頁起重新放入該頁及剩餘紙張繼續掃描。</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>已儲存</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
    <message>
        <source>本页处理失败</source>
        <translation>本頁處理失敗</translation>
    </message>
    <message>
        <source>第 %1 页
%2</source>
        <translation>第 %1 頁
%2</translation>
    </message>
    <message>
        <source>扫描占位页清单写入失败，已停止继续取页，已完成页仍保留。</source>
        <translation>掃描佔位頁清單寫入失敗，已停止繼續取頁，已完成頁仍保留。</translation>
    </message>
    <message>
        <source>入口队列已满，本页未处理</source>
        <translation>入口佇列已滿，本頁未處理</translation>
    </message>
    <message>
        <source>检测到空白页，已从页面队列中删除。</source>
        <translation>偵測到空白頁，已從頁面佇列中刪除。</translation>
    </message>
    <message>
        <source>空白页删除失败，原页面仍保留在队列中。</source>
        <translation>空白頁刪除失敗，原頁面仍保留在佇列中。</translation>
    </message>
    <message>
        <source>页面处理未完成，原图已安全落盘，可在编辑中继续处理。</source>
        <translation>頁面處理未完成，原圖已安全寫入磁碟，可在編輯中繼續處理。</translation>
    </message>
    <message>
        <source>边界未识别（原图已保存）</source>
        <translation>邊界未識別（原圖已儲存）</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/capture/scannercapturepage_ui</name>
    <message>
        <source>平板</source>
        <translation>平台</translation>
    </message>
    <message>
        <source>进纸器（单面）</source>
        <translation>進紙器（單面）</translation>
    </message>
    <message>
        <source>进纸器（背面）</source>
        <translation>進紙器（背面）</translation>
    </message>
    <message>
        <source>进纸器（双面）</source>
        <translation>進紙器（雙面）</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>灰階</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>掃描器採集</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>色彩</source>
        <translation>色彩</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>來源</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>開始掃描</translation>
    </message>
    <message>
        <source>返回首页</source>
        <translation>返回首頁</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>高拍儀採集</translation>
    </message>
    <message>
        <source>扫描结果工作台</source>
        <translation>掃描結果工作台</translation>
    </message>
    <message>
        <source>重扫此页</source>
        <translation>重掃此頁</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>插入当前文档</source>
        <translation>插入目前文件</translation>
    </message>
    <message>
        <source>在编辑中打开</source>
        <translation>在編輯中開啟</translation>
    </message>
    <message>
        <source>直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出</source>
        <translation>直接移交採集工作階段到編輯器，最終 PDF/OFD 請在編輯頁匯出</translation>
    </message>
    <message>
        <source>未发现扫描仪</source>
        <translation>未發現掃描器</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/annotation_layer_conversion</name>
    <message>
        <source>领域标注画布与当前页面像素尺寸不一致</source>
        <translation>領域註解畫布與目前頁面像素尺寸不一致</translation>
    </message>
    <message>
        <source>领域标注对象无效</source>
        <translation>領域註解物件無效</translation>
    </message>
    <message>
        <source>同一领域标注层中存在重复的稳定 ID</source>
        <translation>同一領域註解層中存在重複的穩定 ID</translation>
    </message>
    <message>
        <source>领域贴纸或光栅标注的资产数据无效</source>
        <translation>領域貼圖或點陣註解的資產資料無效</translation>
    </message>
    <message>
        <source>领域标注包含非有限坐标或路径</source>
        <translation>領域註解包含非有限座標或路徑</translation>
    </message>
    <message>
        <source>领域标注包含无效或不可显示的画笔样式</source>
        <translation>領域註解包含無效或無法顯示的畫筆樣式</translation>
    </message>
    <message>
        <source>领域文字标注缺少文本、颜色或有效文字框</source>
        <translation>領域文字註解缺少文字、顏色或有效的文字方塊</translation>
    </message>
    <message>
        <source>贴纸或光栅标注缺少匹配的已解码像素</source>
        <translation>貼圖或點陣註解缺少相符的已解碼像素</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_batch_flows</name>
    <message>
        <source>批量：未勾选文件</source>
        <translation>批次：未勾選檔案</translation>
    </message>
    <message>
        <source>批量处理未能开始</source>
        <translation>批次處理未能開始</translation>
    </message>
    <message>
        <source>当前文档的批量导出尚未接入编辑页</source>
        <translation>目前文件的批次匯出尚未接入編輯頁</translation>
    </message>
    <message>
        <source>批量打印尚未接入编辑页</source>
        <translation>批次列印尚未接入編輯頁</translation>
    </message>
    <message>
        <source>选择批量导出的输出文件夹</source>
        <translation>選擇批次匯出的輸出資料夾</translation>
    </message>
    <message>
        <source>批量导出未能开始</source>
        <translation>批次匯出未能開始</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_render_state</name>
    <message>
        <source>编辑画布尚未初始化或线程不匹配</source>
        <translation>編輯畫布尚未初始化或執行緒不相符</translation>
    </message>
    <message>
        <source>当前页面已就绪，但没有可显示的图像</source>
        <translation>目前頁面已就緒，但沒有可顯示的影像</translation>
    </message>
    <message>
        <source>当前页面缺少完整的工作区、页面或 revision 身份</source>
        <translation>目前頁面缺少完整的工作區、頁面或 revision 身分</translation>
    </message>
    <message>
        <source>页面像素尺寸与可显示图像尺寸不一致</source>
        <translation>頁面像素尺寸與可顯示影像尺寸不一致</translation>
    </message>
    <message>
        <source>页面 revision 未变化但像素尺寸发生改变</source>
        <translation>頁面 revision 未變更但像素尺寸發生改變</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_annotation_binder</name>
    <message>
        <source>拖拽框选要擦除的区域，点击勾确认</source>
        <translation>拖曳框選要擦除的區域，點選勾號確認</translation>
    </message>
    <message>
        <source>拖拽框选要保留的区域，点击勾确认</source>
        <translation>拖曳框選要保留的區域，點選勾號確認</translation>
    </message>
    <message>
        <source>拖拽框选要复制的区域，点击勾确认复制到剪贴板</source>
        <translation>拖曳框選要複製的區域，點選勾號確認複製到剪貼簿</translation>
    </message>
    <message>
        <source>拖拽框选要保留的区域，点击勾确认裁剪</source>
        <translation>拖曳框選要保留的區域，點選勾號確認裁切</translation>
    </message>
    <message>
        <source>拖动中间虚线调整左右分割位置，点击勾确认拆分为两页</source>
        <translation>拖曳中間虛線調整左右分割位置，點選勾號確認拆分為兩頁</translation>
    </message>
    <message>
        <source>拖动中间虚线调整上下分割位置，点击勾确认拆分为两页</source>
        <translation>拖曳中間虛線調整上下分割位置，點選勾號確認拆分為兩頁</translation>
    </message>
    <message>
        <source>标注视图尚未初始化或线程不匹配</source>
        <translation>註解檢視尚未初始化或執行緒不相符</translation>
    </message>
    <message>
        <source>基础画布拒绝了当前页面</source>
        <translation>基礎畫布拒絕了目前頁面</translation>
    </message>
    <message>
        <source>基础画布没有可绑定的页面图像</source>
        <translation>基礎畫布沒有可綁定的頁面影像</translation>
    </message>
    <message>
        <source>当前标注层缺少同一帧的稳定页面身份</source>
        <translation>目前註解層缺少同一影格的穩定頁面身分</translation>
    </message>
    <message>
        <source>当前标注层包含尚未支持的对象</source>
        <translation>目前註解層包含尚未支援的物件</translation>
    </message>
    <message>
        <source>当前页面不接受标注修改，已请求恢复工作区状态</source>
        <translation>目前頁面不接受註解修改，已要求還原工作區狀態</translation>
    </message>
    <message>
        <source>画布标注无法完整转换，已请求恢复工作区状态</source>
        <translation>畫布註解無法完整轉換，已要求還原工作區狀態</translation>
    </message>
    <message>
        <source>编辑工作区已经关闭</source>
        <translation>編輯工作區已經關閉</translation>
    </message>
    <message>
        <source>标注修改被工作区拒绝，已请求恢复真实状态</source>
        <translation>註解修改被工作區拒絕，已要求還原實際狀態</translation>
    </message>
    <message>
        <source>请先打开一张图片或文档</source>
        <translation>請先開啟一張圖片或文件</translation>
    </message>
    <message>
        <source>至少需要两页文档才可执行页面合并</source>
        <translation>至少需要兩頁文件才可執行頁面合併</translation>
    </message>
    <message>
        <source>在图像上点击即可输入文字，拖拽可指定文本框范围</source>
        <translation>在影像上點選即可輸入文字，拖曳可指定文字方塊範圍</translation>
    </message>
    <message>
        <source>贴纸图片无效</source>
        <translation>貼圖圖片無效</translation>
    </message>
    <message>
        <source>贴纸目标页面已经变化，请重新选择</source>
        <translation>貼圖目標頁面已經變更，請重新選擇</translation>
    </message>
    <message>
        <source>当前画布不能插入贴纸</source>
        <translation>目前畫布不能插入貼圖</translation>
    </message>
    <message>
        <source>内擦除</source>
        <translation>內擦除</translation>
    </message>
    <message>
        <source>正在执行内擦除...</source>
        <translation>正在執行內擦除...</translation>
    </message>
    <message>
        <source>外擦除</source>
        <translation>外擦除</translation>
    </message>
    <message>
        <source>正在执行外擦除...</source>
        <translation>正在執行外擦除...</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>正在执行裁剪...</source>
        <translation>正在執行裁切...</translation>
    </message>
    <message>
        <source>已取消内擦除</source>
        <translation>已取消內擦除</translation>
    </message>
    <message>
        <source>已取消外擦除</source>
        <translation>已取消外擦除</translation>
    </message>
    <message>
        <source>已取消复制选区</source>
        <translation>已取消複製選取範圍</translation>
    </message>
    <message>
        <source>已取消裁剪</source>
        <translation>已取消裁切</translation>
    </message>
    <message>
        <source>已取消左右分割</source>
        <translation>已取消左右分割</translation>
    </message>
    <message>
        <source>已取消上下分割</source>
        <translation>已取消上下分割</translation>
    </message>
    <message>
        <source>请选择两张页面，再次点击「左右合并」后拼成一页</source>
        <translation>請選擇兩張頁面，再次點選「左右合併」後拼成一頁</translation>
    </message>
    <message>
        <source>请选择两张页面，再次点击「上下合并」后拼成一页</source>
        <translation>請選擇兩張頁面，再次點選「上下合併」後拼成一頁</translation>
    </message>
    <message>
        <source>请先在左侧缩略图里选择两张要合并的页面</source>
        <translation>請先在左側縮圖中選擇兩張要合併的頁面</translation>
    </message>
    <message>
        <source>页面合并请求所属工作区已经失效</source>
        <translation>頁面合併要求所屬的工作區已經失效</translation>
    </message>
    <message>
        <source>页面合并任务未能启动</source>
        <translation>頁面合併工作未能啟動</translation>
    </message>
    <message>
        <source>操作失败：当前页面已经变化</source>
        <translation>操作失敗：目前頁面已經變更</translation>
    </message>
    <message>
        <source>操作失败：选区无效</source>
        <translation>操作失敗：選取範圍無效</translation>
    </message>
    <message>
        <source>页面拆分任务未能启动</source>
        <translation>頁面拆分工作未能啟動</translation>
    </message>
    <message>
        <source>复制失败：选区图像为空</source>
        <translation>複製失敗：選取範圍的影像為空</translation>
    </message>
    <message>
        <source>已复制选区到剪贴板（%1×%2）</source>
        <translation>已複製選取範圍到剪貼簿（%1×%2）</translation>
    </message>
    <message>
        <source>选区操作未能启动</source>
        <translation>選取範圍操作未能啟動</translation>
    </message>
    <message>
        <source>框选移动结果对应的页面已经变化</source>
        <translation>框選移動結果對應的頁面已經變更</translation>
    </message>
    <message>
        <source>框选移动/缩放</source>
        <translation>框選移動/縮放</translation>
    </message>
    <message>
        <source>框选移动结果未能提交</source>
        <translation>框選移動結果未能提交</translation>
    </message>
    <message>
        <source>批注修改</source>
        <translation>註解修改</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_image_tool_binder</name>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>调整图片大小</source>
        <translation>調整圖片大小</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>統一規格</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>紅/綠頭文件</translation>
    </message>
    <message>
        <source>色相对比度</source>
        <translation>色相對比度</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>文字粗細</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>文档增强</source>
        <translation>文件增強</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>去圓角留白</translation>
    </message>
    <message>
        <source>图文水印</source>
        <translation>圖文浮水印</translation>
    </message>
    <message>
        <source>批量文字水印</source>
        <translation>批次文字浮水印</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>孔洞填補</translation>
    </message>
    <message>
        <source>去水印</source>
        <translation>去除浮水印</translation>
    </message>
    <message>
        <source>去除黑边</source>
        <translation>去除黑邊</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>自動展平</translation>
    </message>
    <message>
        <source>自动纠偏</source>
        <translation>自動校正傾斜</translation>
    </message>
    <message>
        <source>图像处理</source>
        <translation>影像處理</translation>
    </message>
    <message>
        <source>当前页面暂时不能使用%1</source>
        <translation>目前頁面暫時不能使用%1</translation>
    </message>
    <message>
        <source>识别到多个页面</source>
        <translation>辨識到多個頁面</translation>
    </message>
    <message>
        <source>识别到 %1 个页面。可以保留当前原图并在其后插入展平页，也可以用展平页替换当前原图。</source>
        <translation>辨識到 %1 個頁面。可以保留目前的原圖並在其後插入展平頁，也可以用展平頁取代目前的原圖。</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>不保留原图（替换）</source>
        <translation>不保留原圖（取代）</translation>
    </message>
    <message>
        <source>保留原图（在后面插入）</source>
        <translation>保留原圖（在後面插入）</translation>
    </message>
    <message>
        <source>图像工具预览尺寸无效</source>
        <translation>影像工具預覽尺寸無效</translation>
    </message>
    <message>
        <source>无法启动图像工具预览</source>
        <translation>無法啟動影像工具預覽</translation>
    </message>
    <message>
        <source>预览绑定的页面已经变化，请关闭后重试</source>
        <translation>預覽綁定的頁面已經變更，請關閉後再試一次</translation>
    </message>
    <message>
        <source>图像工具预览没有返回可显示图像</source>
        <translation>影像工具預覽沒有傳回可顯示的影像</translation>
    </message>
    <message>
        <source>图像工具预览已取消</source>
        <translation>影像工具預覽已取消</translation>
    </message>
    <message>
        <source>图像工具预览失败</source>
        <translation>影像工具預覽失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_presenter</name>
    <message>
        <source>编辑工作区尚未初始化</source>
        <translation>編輯工作區尚未初始化</translation>
    </message>
    <message>
        <source>打开请求无效或无法启动</source>
        <translation>開啟要求無效或無法啟動</translation>
    </message>
    <message>
        <source>文档批处理请求序号无效</source>
        <translation>文件批次處理要求序號無效</translation>
    </message>
    <message>
        <source>目标文档批处理已经结束或被替代</source>
        <translation>目標文件批次處理已經結束或被取代</translation>
    </message>
    <message>
        <source>图像预览请求序号无效</source>
        <translation>影像預覽要求序號無效</translation>
    </message>
    <message>
        <source>目标图像预览已经结束或被替代</source>
        <translation>目標影像預覽已經結束或被取代</translation>
    </message>
    <message>
        <source>保存已结束或已进入文件发布阶段</source>
        <translation>儲存已結束或已進入檔案發佈階段</translation>
    </message>
    <message>
        <source>导出任务已结束或不可取消</source>
        <translation>匯出工作已結束或無法取消</translation>
    </message>
    <message>
        <source>文档批处理没有有效工作区或目标页</source>
        <translation>文件批次處理沒有有效的工作區或目標頁</translation>
    </message>
    <message>
        <source>批处理页面属于旧工作区或旧代际</source>
        <translation>批次處理頁面屬於舊工作區或舊世代</translation>
    </message>
    <message>
        <source>批处理页面尚未准备完成或像素已变化</source>
        <translation>批次處理頁面尚未準備完成或像素已變更</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/edit_workspace_presenter_browse</name>
    <message>
        <source>浏览批处理服务已经安装</source>
        <translation>瀏覽批次處理服務已經安裝</translation>
    </message>
    <message>
        <source>浏览批处理服务必须非空且没有 QObject parent</source>
        <translation>瀏覽批次處理服務必須非空且沒有 QObject parent</translation>
    </message>
    <message>
        <source>浏览批处理服务尚未初始化</source>
        <translation>瀏覽批次處理服務尚未初始化</translation>
    </message>
    <message>
        <source>浏览批处理目标为空</source>
        <translation>瀏覽批次處理目標為空</translation>
    </message>
    <message>
        <source>上一个批量任务还在进行中，请稍候。</source>
        <translation>上一個批次工作還在進行中，請稍候。</translation>
    </message>
    <message>
        <source>文件夹浏览服务已经安装</source>
        <translation>資料夾瀏覽服務已經安裝</translation>
    </message>
    <message>
        <source>文件夹浏览服务依赖不完整</source>
        <translation>資料夾瀏覽服務的相依元件不完整</translation>
    </message>
    <message>
        <source>文件夹浏览服务尚未初始化</source>
        <translation>資料夾瀏覽服務尚未初始化</translation>
    </message>
    <message>
        <source>无法打开所选文件夹</source>
        <translation>無法開啟所選資料夾</translation>
    </message>
    <message>
        <source>文件夹预览目标无效</source>
        <translation>資料夾預覽目標無效</translation>
    </message>
    <message>
        <source>无法启动所选文件的高清预览</source>
        <translation>無法啟動所選檔案的高畫質預覽</translation>
    </message>
    <message>
        <source>原文件夹浏览会话已经失效</source>
        <translation>原資料夾瀏覽工作階段已經失效</translation>
    </message>
    <message>
        <source>无法恢复原文件的目录预览</source>
        <translation>無法還原原始檔案的目錄預覽</translation>
    </message>
    <message>
        <source>指定的采集文件已不在当前目录中</source>
        <translation>指定的擷取檔案已不在目前目錄中</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_actions</name>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>当前没有可导出的文档</source>
        <translation>目前沒有可匯出的文件</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再导出</source>
        <translation>目前仍在處理或預覽，請稍候再匯出</translation>
    </message>
    <message>
        <source>正在准备导出预览，请稍后再导出</source>
        <translation>正在準備匯出預覽，請稍後再匯出</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>当前没有可导出的文档。</source>
        <translation>目前沒有可匯出的文件。</translation>
    </message>
    <message>
        <source>导出：没有可导出的页面</source>
        <translation>匯出：沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>导出预览准备失败，请稍后重试</source>
        <translation>匯出預覽準備失敗，請稍後再試一次</translation>
    </message>
    <message>
        <source>导出预览后页面已更新，请重新确认</source>
        <translation>匯出預覽後頁面已更新，請重新確認</translation>
    </message>
    <message>
        <source>导出失败：无效的页面范围</source>
        <translation>匯出失敗：無效的頁面範圍</translation>
    </message>
    <message>
        <source>导出失败：未识别的目标格式</source>
        <translation>匯出失敗：無法辨識的目標格式</translation>
    </message>
    <message>
        <source>当前没有可打印的文档</source>
        <translation>目前沒有可列印的文件</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再打印</source>
        <translation>目前仍在處理或預覽，請稍候再列印</translation>
    </message>
    <message>
        <source>打印文档</source>
        <translation>列印文件</translation>
    </message>
    <message>
        <source>正在准备打印预览，请稍后再打印</source>
        <translation>正在準備列印預覽，請稍後再列印</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>当前没有可打印的文档。</source>
        <translation>目前沒有可列印的文件。</translation>
    </message>
    <message>
        <source>重置文档</source>
        <translation>重設文件</translation>
    </message>
    <message>
        <source>将撤销所有编辑，恢复到文件打开时的初始状态。此操作不可撤销，确定继续？</source>
        <translation>將復原所有編輯，還原到檔案開啟時的初始狀態。此操作無法復原，確定繼續？</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>已重置到初始状态</source>
        <translation>已重設為初始狀態</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_batch_flow</name>
    <message>
        <source>批量：目标为空</source>
        <translation>批次：目標為空</translation>
    </message>
    <message>
        <source>批量目标已失效，请重新勾选页面</source>
        <translation>批次目標已失效，請重新勾選頁面</translation>
    </message>
    <message>
        <source>正在准备选中的页面，请稍后再点击批量工具</source>
        <translation>正在準備選取的頁面，請稍後再點擊批次工具</translation>
    </message>
    <message>
        <source>该批量工具尚未完成类型化接入</source>
        <translation>該批次工具尚未完成型別化接入</translation>
    </message>
    <message>
        <source>批量%1</source>
        <translation>批次%1</translation>
    </message>
    <message>
        <source>批量图像处理</source>
        <translation>批次圖像處理</translation>
    </message>
    <message>
        <source>批量：无可用图像</source>
        <translation>批次：無可用圖像</translation>
    </message>
    <message>
        <source>无法启动文档批处理</source>
        <translation>無法啟動文件批次處理</translation>
    </message>
    <message>
        <source>正在批量处理</source>
        <translation>正在批次處理</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>偵測空白頁</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>空白页文字检测失败，所有页面均已保留：%1</source>
        <translation>空白頁文字偵測失敗，所有頁面均已保留：%1</translation>
    </message>
    <message>
        <source>空白页检测：没有可检测的图像页</source>
        <translation>空白頁偵測：沒有可偵測的圖像頁</translation>
    </message>
    <message>
        <source>空白页检测完成：未发现空白页（检测 %1 页）</source>
        <translation>空白頁偵測完成：未發現空白頁（偵測 %1 頁）</translation>
    </message>
    <message>
        <source>检测到 %1 个疑似空白页，已在左侧选中。
你可以先查看确认，也可以直接删除这些页面。删除操作可撤销。</source>
        <translation>偵測到 %1 個疑似空白頁，已在左側選取。
你可以先檢視確認，也可以直接刪除這些頁面。刪除操作可復原。</translation>
    </message>
    <message>
        <source>删除空白页</source>
        <translation>刪除空白頁</translation>
    </message>
    <message>
        <source>先查看</source>
        <translation>先檢視</translation>
    </message>
    <message>
        <source>空白页检测完成：已选中 %1/%2 个疑似空白页，请在左侧确认</source>
        <translation>空白頁偵測完成：已選取 %1/%2 個疑似空白頁，請在左側確認</translation>
    </message>
    <message>
        <source>空白页检测结果已失效，请重新检测</source>
        <translation>空白頁偵測結果已失效，請重新偵測</translation>
    </message>
    <message>
        <source>检测结果会删除全部页面。为避免生成空文档，请先查看后手动处理。</source>
        <translation>偵測結果會刪除全部頁面。為避免產生空文件，請先檢視後手動處理。</translation>
    </message>
    <message>
        <source>已删除 %1 个空白页</source>
        <translation>已刪除 %1 個空白頁</translation>
    </message>
    <message>
        <source>删除空白页失败，文档未发生变化</source>
        <translation>刪除空白頁失敗，文件未發生變化</translation>
    </message>
    <message>
        <source>无法启动空白页检测</source>
        <translation>無法啟動空白頁偵測</translation>
    </message>
    <message>
        <source>正在检测空白页</source>
        <translation>正在偵測空白頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_browse</name>
    <message>
        <source>已移动页面顺序</source>
        <translation>已移動頁面順序</translation>
    </message>
    <message>
        <source>移动页面失败</source>
        <translation>移動頁面失敗</translation>
    </message>
    <message>
        <source>删除页面</source>
        <translation>刪除頁面</translation>
    </message>
    <message>
        <source>当前文档只有 1 页，不能删除最后一页。</source>
        <translation>目前文件只有 1 頁，不能刪除最後一頁。</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>已删除第 %1 页</source>
        <translation>已刪除第 %1 頁</translation>
    </message>
    <message>
        <source>删除页面失败</source>
        <translation>刪除頁面失敗</translation>
    </message>
    <message>
        <source>批量删除页面</source>
        <translation>批次刪除頁面</translation>
    </message>
    <message>
        <source>当前文档至少需要保留 1 页，不能删除全部页面。</source>
        <translation>目前文件至少需要保留 1 頁，不能刪除全部頁面。</translation>
    </message>
    <message>
        <source>已删除 %1 页</source>
        <translation>已刪除 %1 頁</translation>
    </message>
    <message>
        <source>批量删除页面失败</source>
        <translation>批次刪除頁面失敗</translation>
    </message>
    <message>
        <source>正在打开文件…</source>
        <translation>正在開啟檔案…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_chrome</name>
    <message>
        <source>原始查看 · %1 / %2</source>
        <translation>原始檢視 · %1 / %2</translation>
    </message>
    <message>
        <source>分辨率: %1 DPI | 色彩模式: %2 | %3 / %4</source>
        <translation>解析度: %1 DPI | 色彩模式: %2 | %3 / %4</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_openmode</name>
    <message>
        <source>当前页准备失败</source>
        <translation>目前頁面準備失敗</translation>
    </message>
    <message>
        <source>双层OFD不能编辑</source>
        <translation>雙層OFD不能編輯</translation>
    </message>
    <message>
        <source>双层PDF不能编辑</source>
        <translation>雙層PDF不能編輯</translation>
    </message>
    <message>
        <source>当前文件不能编辑</source>
        <translation>目前檔案不能編輯</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_panels</name>
    <message>
        <source>JPEG 图像</source>
        <translation>JPEG 影像</translation>
    </message>
    <message>
        <source>PNG 图像</source>
        <translation>PNG 影像</translation>
    </message>
    <message>
        <source>TIFF 图像</source>
        <translation>TIFF 影像</translation>
    </message>
    <message>
        <source>BMP 图像</source>
        <translation>BMP 影像</translation>
    </message>
    <message>
        <source>GIF 图像</source>
        <translation>GIF 影像</translation>
    </message>
    <message>
        <source>WebP 图像</source>
        <translation>WebP 影像</translation>
    </message>
    <message>
        <source>PDF 页面</source>
        <translation>PDF 頁面</translation>
    </message>
    <message>
        <source>OFD 页面</source>
        <translation>OFD 頁面</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 檔案</translation>
    </message>
    <message>
        <source>页面图像</source>
        <translation>頁面影像</translation>
    </message>
    <message>
        <source>TIFF 页面</source>
        <translation>TIFF 頁面</translation>
    </message>
    <message>
        <source>单页 PDF</source>
        <translation>單頁 PDF</translation>
    </message>
    <message>
        <source>单页 OFD</source>
        <translation>單頁 OFD</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>黑白</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>灰階</translation>
    </message>
    <message>
        <source>彩色（含透明通道）</source>
        <translation>彩色（含透明色版）</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>当前页面暂时不能执行识别</source>
        <translation>目前頁面暫時不能執行辨識</translation>
    </message>
    <message>
        <source>%1
%2
点击可复制</source>
        <translation>%1
%2
點選即可複製</translation>
    </message>
    <message>
        <source>复制内容</source>
        <translation>複製內容</translation>
    </message>
    <message>
        <source>复制含格式文本</source>
        <translation>複製含格式文字</translation>
    </message>
    <message>
        <source>已复制条码内容</source>
        <translation>已複製條碼內容</translation>
    </message>
    <message>
        <source>已复制条码结果</source>
        <translation>已複製條碼結果</translation>
    </message>
    <message>
        <source>页面属性</source>
        <translation>頁面屬性</translation>
    </message>
    <message>
        <source>采集页面</source>
        <translation>擷取頁面</translation>
    </message>
    <message>
        <source>所属文档</source>
        <translation>所屬文件</translation>
    </message>
    <message>
        <source>所属文件</source>
        <translation>所屬檔案</translation>
    </message>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>输出状态</source>
        <translation>輸出狀態</translation>
    </message>
    <message>
        <source>保存中…</source>
        <translation>儲存中…</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>檔案大小</translation>
    </message>
    <message>
        <source>%1（%2 字节）</source>
        <translation>%1（%2 位元組）</translation>
    </message>
    <message>
        <source>预览尺寸</source>
        <translation>預覽尺寸</translation>
    </message>
    <message>
        <source>当前渲染尺寸</source>
        <translation>目前轉譯尺寸</translation>
    </message>
    <message>
        <source>图像尺寸</source>
        <translation>影像尺寸</translation>
    </message>
    <message>
        <source>%1 × %2 像素</source>
        <translation>%1 × %2 像素</translation>
    </message>
    <message>
        <source>渲染分辨率</source>
        <translation>轉譯解析度</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>%1 DPI（%2 × %3 毫米）</source>
        <translation>%1 DPI（%2 × %3 公釐）</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>页码</source>
        <translation>頁碼</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>修改時間</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>位置</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_save</name>
    <message>
        <source>JPG 图片 (*.jpg *.jpeg)</source>
        <translation>JPG 圖片 (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>BMP 图片 (*.bmp)</source>
        <translation>BMP 圖片 (*.bmp)</translation>
    </message>
    <message>
        <source>TIFF 图片 (*.tif *.tiff)</source>
        <translation>TIFF 圖片 (*.tif *.tiff)</translation>
    </message>
    <message>
        <source>WEBP 图片 (*.webp)</source>
        <translation>WEBP 圖片 (*.webp)</translation>
    </message>
    <message>
        <source>GIF 图片 (*.gif)</source>
        <translation>GIF 圖片 (*.gif)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG 圖片 (*.png)</translation>
    </message>
    <message>
        <source>当前仍在处理或预览，请稍候再保存</source>
        <translation>目前仍在處理或預覽，請稍候再儲存</translation>
    </message>
    <message>
        <source>保存：当前没有可保存的文档</source>
        <translation>儲存：目前沒有可儲存的文件</translation>
    </message>
    <message>
        <source>保存失败：当前文档处于只读查看模式，不能覆盖保存</source>
        <translation>儲存失敗：目前文件處於唯讀檢視模式，不能覆寫儲存</translation>
    </message>
    <message>
        <source>保存：没有需要保存的修改</source>
        <translation>儲存：沒有需要儲存的修改</translation>
    </message>
    <message>
        <source>当前采集页面暂时不能覆盖保存</source>
        <translation>目前擷取頁面暫時不能覆寫儲存</translation>
    </message>
    <message>
        <source>无法直接保存，请使用「导出」。</source>
        <translation>無法直接儲存，請使用「匯出」。</translation>
    </message>
    <message>
        <source>导出多页文档</source>
        <translation>匯出多頁文件</translation>
    </message>
    <message>
        <source>当前图片文档已经变为多页结构，不能再覆盖保存回原图片。
请导出为 PDF 或 OFD。</source>
        <translation>目前圖片文件已經變為多頁結構，不能再覆寫儲存回原圖片。
請匯出為 PDF 或 OFD。</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>匯出 PDF</translation>
    </message>
    <message>
        <source>导出 OFD</source>
        <translation>匯出 OFD</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>已取消保存：多页图片文档请改用导出</source>
        <translation>已取消儲存：多頁圖片文件請改用匯出</translation>
    </message>
    <message>
        <source>导出已取消：未识别的导出格式</source>
        <translation>匯出已取消：無法辨識的匯出格式</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>已取消导出</source>
        <translation>已取消匯出</translation>
    </message>
    <message>
        <source>另存为：当前没有可保存的文档</source>
        <translation>另存新檔：目前沒有可儲存的文件</translation>
    </message>
    <message>
        <source>另存为失败：未识别的目标格式</source>
        <translation>另存新檔失敗：無法辨識的目標格式</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <source>选择输出文件夹（将按原格式生成副本）</source>
        <translation>選擇輸出資料夾（將依原格式產生副本）</translation>
    </message>
    <message>
        <source>当前图片文档已经变为多页结构，无法再按原图片格式另存为单个副本。
请改用“导出为”选择 PDF 或 OFD。</source>
        <translation>目前圖片文件已經變為多頁結構，無法再依原圖片格式另存為單一副本。
請改用「匯出為」選擇 PDF 或 OFD。</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>已取消另存为：多页图片文档请改用导出</source>
        <translation>已取消另存新檔：多頁圖片文件請改用匯出</translation>
    </message>
    <message>
        <source>另存为失败，请重新打开文档后重试。</source>
        <translation>另存新檔失敗，請重新開啟文件後再試一次。</translation>
    </message>
    <message>
        <source>另存为失败：未识别的导出格式</source>
        <translation>另存新檔失敗：無法辨識的匯出格式</translation>
    </message>
    <message>
        <source>复制失败：图像为空</source>
        <translation>複製失敗：影像為空</translation>
    </message>
    <message>
        <source>复制失败：写入系统剪贴板失败</source>
        <translation>複製失敗：寫入系統剪貼簿失敗</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_setup</name>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>暂无可编辑的文档</source>
        <translation>暫無可編輯的文件</translation>
    </message>
    <message>
        <source>先采集或导入文档，即可开始编辑。</source>
        <translation>先擷取或匯入文件，即可開始編輯。</translation>
    </message>
    <message>
        <source>打印任务已完成</source>
        <translation>列印工作已完成</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_setup_navigation</name>
    <message>
        <source>正在扫描文件夹…</source>
        <translation>正在掃描資料夾…</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_sticker</name>
    <message>
        <source>选择贴纸图片</source>
        <translation>選擇貼圖圖片</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.bmp *.webp)</source>
        <translation>圖片 (*.png *.jpg *.jpeg *.bmp *.webp)</translation>
    </message>
    <message>
        <source>无法加载图片：%1</source>
        <translation>無法載入圖片：%1</translation>
    </message>
    <message>
        <source>已插入贴纸：%1</source>
        <translation>已插入貼圖：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_workspace</name>
    <message>
        <source>文档已打开</source>
        <translation>文件已開啟</translation>
    </message>
    <message>
        <source>打开文档失败</source>
        <translation>開啟文件失敗</translation>
    </message>
    <message>
        <source>已取消打开文档</source>
        <translation>已取消開啟文件</translation>
    </message>
    <message>
        <source>打开请求无效</source>
        <translation>開啟要求無效</translation>
    </message>
    <message>
        <source>无法启动文档打开任务</source>
        <translation>無法啟動文件開啟工作</translation>
    </message>
    <message>
        <source>文档打开结果无效</source>
        <translation>文件開啟結果無效</translation>
    </message>
    <message>
        <source>图像处理失败</source>
        <translation>影像處理失敗</translation>
    </message>
    <message>
        <source>已预览「%1」（未保存）</source>
        <translation>已預覽「%1」（未儲存）</translation>
    </message>
    <message>
        <source>图像处理</source>
        <translation>影像處理</translation>
    </message>
    <message>
        <source>识别请求已经失效</source>
        <translation>辨識要求已經失效</translation>
    </message>
    <message>
        <source>OCR 当前不可用</source>
        <translation>OCR 目前無法使用</translation>
    </message>
    <message>
        <source>条码识别当前不可用</source>
        <translation>條碼辨識目前無法使用</translation>
    </message>
    <message>
        <source>OCR 识别失败</source>
        <translation>OCR 辨識失敗</translation>
    </message>
    <message>
        <source>条码识别失败</source>
        <translation>條碼辨識失敗</translation>
    </message>
    <message>
        <source>OCR 未识别到文字</source>
        <translation>OCR 未辨識到文字</translation>
    </message>
    <message>
        <source>OCR 完成（%1 行）：%2</source>
        <translation>OCR 完成（%1 行）：%2</translation>
    </message>
    <message>
        <source>选区内未识别到文字</source>
        <translation>選取範圍內未辨識到文字</translation>
    </message>
    <message>
        <source>已识别并复制到剪贴板（%1 行）</source>
        <translation>已辨識並複製到剪貼簿（%1 行）</translation>
    </message>
    <message>
        <source>未识别到条码</source>
        <translation>未辨識到條碼</translation>
    </message>
    <message>
        <source>识别到 %1 个条码</source>
        <translation>辨識到 %1 個條碼</translation>
    </message>
    <message>
        <source>无法启动识别任务</source>
        <translation>無法啟動辨識工作</translation>
    </message>
    <message>
        <source>插入采集页面失败，文档未发生变化</source>
        <translation>插入擷取頁面失敗，文件未變更</translation>
    </message>
    <message>
        <source>已插入 %1 页</source>
        <translation>已插入 %1 頁</translation>
    </message>
    <message>
        <source>已插入 %1 页采集结果</source>
        <translation>已插入 %1 頁擷取結果</translation>
    </message>
    <message>
        <source>多页面展平未完成，文档没有发生变化</source>
        <translation>多頁面展平未完成，文件未變更</translation>
    </message>
    <message>
        <source>已取消多页面展平</source>
        <translation>已取消多頁面展平</translation>
    </message>
    <message>
        <source>已用 %1 个展平页面替换原图</source>
        <translation>已用 %1 個展平頁面取代原圖</translation>
    </message>
    <message>
        <source>已展平并插入 %1 个页面（原图保留）</source>
        <translation>已展平並插入 %1 個頁面（原圖保留）</translation>
    </message>
    <message>
        <source>已将所选两页合并为一张上下拼接页</source>
        <translation>已將所選兩頁合併為一張上下拼接頁</translation>
    </message>
    <message>
        <source>已将所选两页合并为一张左右拼接页</source>
        <translation>已將所選兩頁合併為一張左右拼接頁</translation>
    </message>
    <message>
        <source>已按虚线位置拆分为上下两页</source>
        <translation>已依虛線位置拆分為上下兩頁</translation>
    </message>
    <message>
        <source>已按虚线位置拆分为左右两页</source>
        <translation>已依虛線位置拆分為左右兩頁</translation>
    </message>
    <message>
        <source>页面合并失败，文档未发生变化</source>
        <translation>頁面合併失敗，文件未變更</translation>
    </message>
    <message>
        <source>页面拆分失败，文档未发生变化</source>
        <translation>頁面拆分失敗，文件未變更</translation>
    </message>
    <message>
        <source>页面准备失败</source>
        <translation>頁面準備失敗</translation>
    </message>
    <message>
        <source>图像标注失败，页面未发生变化</source>
        <translation>影像註解失敗，頁面未變更</translation>
    </message>
    <message>
        <source>批量处理已应用，可一次撤销全部页面</source>
        <translation>批次處理已套用，可一次復原全部頁面</translation>
    </message>
    <message>
        <source>批量处理失败，文档未发生变化</source>
        <translation>批次處理失敗，文件未變更</translation>
    </message>
    <message>
        <source>批量处理已取消</source>
        <translation>批次處理已取消</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>儲存失敗</translation>
    </message>
    <message>
        <source>已取消保存</source>
        <translation>已取消儲存</translation>
    </message>
    <message>
        <source>已保存开始时的版本，当前仍有未保存更改</source>
        <translation>已儲存開始時的版本，目前仍有未儲存的變更</translation>
    </message>
    <message>
        <source>文档已保存</source>
        <translation>文件已儲存</translation>
    </message>
    <message>
        <source>保存失败，已保留当前文档</source>
        <translation>儲存失敗，已保留目前文件</translation>
    </message>
    <message>
        <source>已取消操作，当前文档保持不变</source>
        <translation>已取消操作，目前文件保持不變</translation>
    </message>
    <message>
        <source>处理失败</source>
        <translation>處理失敗</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>匯出完成</translation>
    </message>
    <message>
        <source>已保存到:
%1</source>
        <translation>已儲存到:
%1</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>无法打开文件夹，请手动前往导出目录查看。</source>
        <translation>無法開啟資料夾，請手動前往匯出目錄檢視。</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>儲存成功</translation>
    </message>
    <message>
        <source>文档的更改已保存。</source>
        <translation>文件的變更已儲存。</translation>
    </message>
    <message>
        <source>已保留当前文档</source>
        <translation>已保留目前文件</translation>
    </message>
    <message>
        <source>原文件夹浏览会话已经失效</source>
        <translation>原資料夾瀏覽工作階段已經失效</translation>
    </message>
    <message>
        <source>工作区保存入口不可用</source>
        <translation>工作區儲存入口無法使用</translation>
    </message>
    <message>
        <source>未保存的更改</source>
        <translation>未儲存的變更</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>捨棄</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，返回文件列表会关闭当前文档，是否继续？</source>
        <translation>目前文件有未儲存的變更，返回檔案清單會關閉目前文件，是否繼續？</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，打开新文件会替换当前文档，是否继续？</source>
        <translation>目前文件有未儲存的變更，開啟新檔案會取代目前文件，是否繼續？</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，打开新文件夹会替换当前文档，是否继续？</source>
        <translation>目前文件有未儲存的變更，開啟新資料夾會取代目前文件，是否繼續？</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，确定要退出吗？</source>
        <translation>目前文件有未儲存的變更，確定要結束嗎？</translation>
    </message>
    <message>
        <source>当前文档有未保存的更改，确定要返回吗？</source>
        <translation>目前文件有未儲存的變更，確定要返回嗎？</translation>
    </message>
    <message>
        <source>所选文件已经不在当前目录列表中</source>
        <translation>所選檔案已經不在目前的目錄清單中</translation>
    </message>
    <message>
        <source>当前编辑页不是工作区后端</source>
        <translation>目前編輯頁不是工作區後端</translation>
    </message>
    <message>
        <source>文档打开来源不能为空或格式无效</source>
        <translation>文件開啟來源不能為空或格式無效</translation>
    </message>
    <message>
        <source>文件夹浏览入口不可用</source>
        <translation>資料夾瀏覽入口無法使用</translation>
    </message>
    <message>
        <source>插入页面</source>
        <translation>插入頁面</translation>
    </message>
    <message>
        <source>正在读取插入文件…</source>
        <translation>正在讀取插入檔案…</translation>
    </message>
    <message>
        <source>插入采集页</source>
        <translation>插入擷取頁</translation>
    </message>
    <message>
        <source>工作区安全离开入口不可用</source>
        <translation>工作區安全離開入口無法使用</translation>
    </message>
    <message>
        <source>请先在左侧列表中勾选要批量处理的文件或页面</source>
        <translation>請先在左側清單中勾選要批次處理的檔案或頁面</translation>
    </message>
    <message>
        <source>当前目录选择已经失效，请重新勾选文件</source>
        <translation>目前的目錄選擇已經失效，請重新勾選檔案</translation>
    </message>
    <message>
        <source>目录选择包含失效文件，请重新勾选</source>
        <translation>目錄選擇包含失效的檔案，請重新勾選</translation>
    </message>
    <message>
        <source>编辑工作区尚未初始化</source>
        <translation>編輯工作區尚未初始化</translation>
    </message>
    <message>
        <source>采集插页位置无效</source>
        <translation>擷取插頁位置無效</translation>
    </message>
    <message>
        <source>请先打开文档后再插入采集页面</source>
        <translation>請先開啟文件後再插入擷取頁面</translation>
    </message>
    <message>
        <source>当前文档不支持采集插页</source>
        <translation>目前文件不支援擷取插頁</translation>
    </message>
    <message>
        <source>仅 PDF / OFD 文档支持采集插页</source>
        <translation>僅 PDF / OFD 文件支援擷取插頁</translation>
    </message>
    <message>
        <source>当前页面正在处理，请稍后再插入</source>
        <translation>目前頁面正在處理，請稍後再插入</translation>
    </message>
    <message>
        <source>采集插页位置已失效，请重新选择</source>
        <translation>擷取插頁位置已失效，請重新選擇</translation>
    </message>
    <message>
        <source>采集插页位置已变化，请重新选择</source>
        <translation>擷取插頁位置已變更，請重新選擇</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/edit/editpage_workspace_render</name>
    <message>
        <source>正在识别…</source>
        <translation>正在辨識…</translation>
    </message>
    <message>
        <source>正在批量处理页面…</source>
        <translation>正在批次處理頁面…</translation>
    </message>
    <message>
        <source>正在处理图像…</source>
        <translation>正在處理影像…</translation>
    </message>
    <message>
        <source>工作区返回了无效的界面状态</source>
        <translation>工作區傳回了無效的介面狀態</translation>
    </message>
    <message>
        <source>正在保存文档</source>
        <translation>正在儲存文件</translation>
    </message>
    <message>
        <source>正在准备页面并写入源文件…</source>
        <translation>正在準備頁面並寫入來源檔案…</translation>
    </message>
    <message>
        <source>正在生成高清预览…</source>
        <translation>正在產生高畫質預覽…</translation>
    </message>
    <message>
        <source>准备中…</source>
        <translation>準備中…</translation>
    </message>
    <message>
        <source>准备中… 共 %1 项</source>
        <translation>準備中… 共 %1 項</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/pages/welcomepage</name>
    <message>
        <source>开始处理文档</source>
        <translation>開始處理文件</translation>
    </message>
    <message>
        <source>导入文件，或使用高拍仪、扫描仪采集</source>
        <translation>匯入檔案，或使用高拍儀、掃描器擷取</translation>
    </message>
    <message>
        <source>松开鼠标，打开文件 / 文件夹</source>
        <translation>放開滑鼠，開啟檔案 / 資料夾</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>导入来源</source>
        <translation>匯入來源</translation>
    </message>
    <message>
        <source>图片、PDF、OFD 与文件夹批量导入</source>
        <translation>圖片、PDF、OFD 與資料夾批次匯入</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>导入文件夹</source>
        <translation>匯入資料夾</translation>
    </message>
    <message>
        <source>批量图片与混合文档</source>
        <translation>批次圖片與混合文件</translation>
    </message>
    <message>
        <source>高拍仪</source>
        <translation>高拍儀</translation>
    </message>
    <message>
        <source>扫描仪</source>
        <translation>掃描器</translation>
    </message>
    <message>
        <source>连接高拍仪，拍摄文档</source>
        <translation>連接高拍儀，拍攝文件</translation>
    </message>
    <message>
        <source>连接扫描仪，批量扫描</source>
        <translation>連接掃描器，批次掃描</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>使用者協議</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>隱私權政策</translation>
    </message>
    <message>
        <source>Copyright © 2026 %1. 保留所有权利。</source>
        <translation>Copyright © 2026 %1. 保留所有權利。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_service</name>
    <message>
        <source>打印机无法开始打印</source>
        <translation>印表機無法開始列印</translation>
    </message>
    <message>
        <source>第 %1 页无法渲染</source>
        <translation>第 %1 頁無法轉譯</translation>
    </message>
    <message>
        <source>打印机无法开始新的一页</source>
        <translation>印表機無法開始新的一頁</translation>
    </message>
    <message>
        <source>不支持打印的文件：%1</source>
        <translation>不支援列印的檔案：%1</translation>
    </message>
    <message>
        <source>没有可读取的源文件</source>
        <translation>沒有可讀取的來源檔案</translation>
    </message>
    <message>
        <source>无可打印的内容</source>
        <translation>沒有可列印的內容</translation>
    </message>
    <message>
        <source>打印失败，请检查打印机状态。</source>
        <translation>列印失敗，請檢查印表機狀態。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow</name>
    <message>
        <source>文件不存在，无法打开</source>
        <translation>檔案不存在，無法開啟</translation>
    </message>
    <message>
        <source>一次只能打开一个文档，已打开第一个文件。</source>
        <translation>一次只能開啟一份文件，已開啟第一個檔案。</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>就緒</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>檔案(&amp;F)</translation>
    </message>
    <message>
        <source>打开文件(&amp;O)…</source>
        <translation>開啟檔案(&amp;O)…</translation>
    </message>
    <message>
        <source>打开文件夹(&amp;D)…</source>
        <translation>開啟資料夾(&amp;D)…</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>打印(&amp;P)…</source>
        <translation>列印(&amp;P)…</translation>
    </message>
    <message>
        <source>导出(&amp;E)…</source>
        <translation>匯出(&amp;E)…</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>結束(&amp;Q)</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>編輯(&amp;E)</translation>
    </message>
    <message>
        <source>撤回(&amp;U)</source>
        <translation>復原(&amp;U)</translation>
    </message>
    <message>
        <source>恢复(&amp;R)</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>檢視(&amp;V)</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>掃描器擷取</translation>
    </message>
    <message>
        <source>高拍仪采集</source>
        <translation>高拍儀擷取</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>请先打开文档并进入编辑界面。</source>
        <translation>請先開啟文件並進入編輯介面。</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>安全离开结果与待打开来源不匹配，已保留当前文档</source>
        <translation>安全離開結果與待開啟來源不符，已保留目前文件</translation>
    </message>
    <message>
        <source>清空批准结果没有对应的采集会话，已忽略</source>
        <translation>清除核准結果沒有對應的擷取工作階段，已忽略</translation>
    </message>
    <message>
        <source>确认退出</source>
        <translation>確認結束</translation>
    </message>
    <message>
        <source>确定要退出软件吗？</source>
        <translation>確定要結束軟體嗎？</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>最近打开项不存在，已移除记录</source>
        <translation>最近開啟的項目不存在，已移除記錄</translation>
    </message>
    <message>
        <source>已有换文件请求正在等待确认</source>
        <translation>已有切換檔案的要求正在等待確認</translation>
    </message>
    <message>
        <source>无法打开所选文件夹</source>
        <translation>無法開啟所選資料夾</translation>
    </message>
    <message>
        <source>当前文件类型不受支持，未修改现有文档</source>
        <translation>不支援目前的檔案類型，未修改現有文件</translation>
    </message>
    <message>
        <source>无法启动工作区文档打开任务</source>
        <translation>無法啟動工作區文件開啟工作</translation>
    </message>
    <message>
        <source>此版本尚未提供设备采集</source>
        <translation>此版本尚未提供裝置擷取</translation>
    </message>
    <message>
        <source>返回首页</source>
        <translation>返回首頁</translation>
    </message>
    <message>
        <source>此版本尚未提供同屏对比</source>
        <translation>此版本尚未提供同屏比對</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/shell/mainwindow_capture</name>
    <message>
        <source>已有文档切换请求正在等待确认</source>
        <translation>已有文件切換要求正在等待確認</translation>
    </message>
    <message>
        <source>正在准备采集会话编辑工作区…</source>
        <translation>正在準備擷取工作階段編輯工作區…</translation>
    </message>
    <message>
        <source>新建采集</source>
        <translation>新增擷取</translation>
    </message>
    <message>
        <source>新的采集结果将替换当前文档，是否继续？</source>
        <translation>新的擷取結果將取代目前文件，是否繼續？</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>无法打开采集会话</source>
        <translation>無法開啟擷取工作階段</translation>
    </message>
    <message>
        <source>采集页面已直接移交到编辑器</source>
        <translation>擷取頁面已直接移交到編輯器</translation>
    </message>
    <message>
        <source>采集插页位置已失效，请重新选择</source>
        <translation>擷取插頁位置已失效，請重新選擇</translation>
    </message>
    <message>
        <source>已有文档切换或清空请求正在等待处理</source>
        <translation>已有文件切換或清除要求正在等待處理</translation>
    </message>
    <message>
        <source>待清空的采集会话已经失效</source>
        <translation>待清除的擷取工作階段已經失效</translation>
    </message>
    <message>
        <source>清空当前采集</source>
        <translation>清除目前擷取</translation>
    </message>
    <message>
        <source>将删除页面队列中的 %1 页、相关自动保存结果%2，并开始一个新的空白采集文档。%3此操作不可撤销。</source>
        <translation>將刪除頁面佇列中的 %1 頁、相關自動儲存結果%2，並開始一份新的空白擷取文件。%3此操作無法復原。</translation>
    </message>
    <message>
        <source>，以及编辑器中的对应采集文档</source>
        <translation>，以及編輯器中的對應擷取文件</translation>
    </message>
    <message>
        <source>编辑器中的未保存修改也会被删除。</source>
        <translation>編輯器中的未儲存修改也會被刪除。</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>无法清空当前采集</source>
        <translation>無法清除目前擷取</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/tools/tool_invocation_builder</name>
    <message>
        <source>请设置有效的裁剪区域</source>
        <translation>請設定有效的裁切區域</translation>
    </message>
    <message>
        <source>请先选择旋转或翻转操作</source>
        <translation>請先選擇旋轉或翻轉操作</translation>
    </message>
    <message>
        <source>旋转弹窗返回了未注册的快捷操作</source>
        <translation>旋轉對話方塊傳回了未註冊的快速操作</translation>
    </message>
    <message>
        <source>自定义旋转角度缺失或超出范围</source>
        <translation>自訂旋轉角度遺失或超出範圍</translation>
    </message>
    <message>
        <source>旋转弹窗返回了未注册的工具类型</source>
        <translation>旋轉對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>统一规格弹窗返回了未注册的工具类型</source>
        <translation>統一規格對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>尺寸调整弹窗返回了未注册的工具类型</source>
        <translation>尺寸調整對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>统一规格的尺寸或缩放模式无效</source>
        <translation>統一規格的尺寸或縮放模式無效</translation>
    </message>
    <message>
        <source>尺寸、质量参数缺失或超出范围</source>
        <translation>尺寸、品質參數遺失或超出範圍</translation>
    </message>
    <message>
        <source>空白页检测弹窗返回了未注册的工具类型</source>
        <translation>空白頁偵測對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>空白页删除强度缺失或超出范围</source>
        <translation>空白頁刪除強度遺失或超出範圍</translation>
    </message>
    <message>
        <source>红/绿头弹窗返回了未注册的工具类型</source>
        <translation>紅/綠頭對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>红/绿头目标颜色缺失</source>
        <translation>紅/綠頭目標顏色遺失</translation>
    </message>
    <message>
        <source>红/绿头目标颜色无效</source>
        <translation>紅/綠頭目標顏色無效</translation>
    </message>
    <message>
        <source>颜色调整弹窗返回了未注册的工具类型</source>
        <translation>顏色調整對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>颜色调整参数缺失或超出 -100 到 100</source>
        <translation>顏色調整參數遺失或超出 -100 到 100</translation>
    </message>
    <message>
        <source>文字粗细弹窗返回了未注册的工具类型</source>
        <translation>文字粗細對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>文字粗细参数缺失或超出 -100 到 100</source>
        <translation>文字粗細參數遺失或超出 -100 到 100</translation>
    </message>
    <message>
        <source>色彩模式弹窗返回了未注册的工具类型</source>
        <translation>色彩模式對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>色彩模式参数缺失</source>
        <translation>色彩模式參數遺失</translation>
    </message>
    <message>
        <source>色彩模式参数超出已注册范围</source>
        <translation>色彩模式參數超出已註冊範圍</translation>
    </message>
    <message>
        <source>文档增强弹窗返回了未注册的工具类型</source>
        <translation>文件增強對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>文档增强参数不完整</source>
        <translation>文件增強參數不完整</translation>
    </message>
    <message>
        <source>文档增强模式未注册</source>
        <translation>文件增強模式未註冊</translation>
    </message>
    <message>
        <source>文档增强强度或去斑参数超出范围</source>
        <translation>文件增強強度或去斑參數超出範圍</translation>
    </message>
    <message>
        <source>去圆角弹窗返回了未注册的工具类型</source>
        <translation>去圓角對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>去圆角半径缺失或超出范围</source>
        <translation>去圓角半徑遺失或超出範圍</translation>
    </message>
    <message>
        <source>当前只支持已注册的文字水印参数</source>
        <translation>目前只支援已註冊的文字浮水印參數</translation>
    </message>
    <message>
        <source>文字水印字号、不透明度或角度无效</source>
        <translation>文字浮水印字級、不透明度或角度無效</translation>
    </message>
    <message>
        <source>文字水印内容、字体、颜色或布局无效</source>
        <translation>文字浮水印內容、字型、顏色或版面配置無效</translation>
    </message>
    <message>
        <source>孔洞填充弹窗返回了未注册的工具类型</source>
        <translation>孔洞填補對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>孔洞填充半径范围无效</source>
        <translation>孔洞填補半徑範圍無效</translation>
    </message>
    <message>
        <source>孔洞填充检测区域参数不完整</source>
        <translation>孔洞填補偵測區域參數不完整</translation>
    </message>
    <message>
        <source>孔洞填充检测区域或孔径范围无效</source>
        <translation>孔洞填補偵測區域或孔徑範圍無效</translation>
    </message>
    <message>
        <source>去水印弹窗返回了未注册的工具类型</source>
        <translation>去除浮水印對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>去水印强度缺失或超出范围</source>
        <translation>去除浮水印強度遺失或超出範圍</translation>
    </message>
    <message>
        <source>去黑边弹窗返回了未注册的工具类型</source>
        <translation>去除黑邊對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>去黑边灵敏度缺失或超出范围</source>
        <translation>去除黑邊靈敏度遺失或超出範圍</translation>
    </message>
    <message>
        <source>自动展平弹窗返回了未注册的工具类型</source>
        <translation>自動展平對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>自动纠偏弹窗返回了未注册的工具类型</source>
        <translation>自動校正傾斜對話方塊傳回了未註冊的工具類型</translation>
    </message>
    <message>
        <source>自动纠偏角度或置信度参数无效</source>
        <translation>自動校正傾斜角度或信賴度參數無效</translation>
    </message>
    <message>
        <source>当前图像工具尚未接入类型化工作区</source>
        <translation>目前的影像工具尚未接入型別化工作區</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/tools/tool_registry</name>
    <message>
        <source>旋转</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>图像调整</source>
        <translation>影像調整</translation>
    </message>
    <message>
        <source>90° 旋转、翻转、自定义角度、自动识别文字方向</source>
        <translation>90° 旋轉、翻轉、自訂角度、自動辨識文字方向</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>按比例裁去图像边缘，可将同一比例用于多张图片</source>
        <translation>按比例裁去影像邊緣，可將同一比例套用於多張圖片</translation>
    </message>
    <message>
        <source>调整图片大小</source>
        <translation>調整圖片大小</translation>
    </message>
    <message>
        <source>按目标尺寸或比例缩放</source>
        <translation>依目標尺寸或比例縮放</translation>
    </message>
    <message>
        <source>红/绿头文件</source>
        <translation>紅/綠頭文件</translation>
    </message>
    <message>
        <source>公文优化</source>
        <translation>公文最佳化</translation>
    </message>
    <message>
        <source>自动识别并增强公文顶部红/绿标题，尽量保护正文与印章</source>
        <translation>自動辨識並增強公文頂部紅/綠標題，盡量保護內文與印章</translation>
    </message>
    <message>
        <source>色相对比度</source>
        <translation>色相對比度</translation>
    </message>
    <message>
        <source>色彩调整</source>
        <translation>色彩調整</translation>
    </message>
    <message>
        <source>对比度 + 锐度 调节</source>
        <translation>對比度 + 銳利度 調整</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>文字粗細</translation>
    </message>
    <message>
        <source>增强或减淡文字笔画</source>
        <translation>加強或減淡文字筆畫</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>彩色/灰度/黑白/自动/白底印章/证件底纹</source>
        <translation>彩色/灰階/黑白/自動/白底印章/證件底紋</translation>
    </message>
    <message>
        <source>文档增强</source>
        <translation>文件增強</translation>
    </message>
    <message>
        <source>智能处理</source>
        <translation>智慧處理</translation>
    </message>
    <message>
        <source>提白纸面、增强文字、清理灰底和小污点</source>
        <translation>提亮紙面、增強文字、清除灰底和小污點</translation>
    </message>
    <message>
        <source>文字提取</source>
        <translation>文字擷取</translation>
    </message>
    <message>
        <source>无需联网，识别并提取当前页面中的文字</source>
        <translation>無需連網，辨識並擷取目前頁面中的文字</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>自動展平</translation>
    </message>
    <message>
        <source>自动识别页面并校正透视或弯曲变形</source>
        <translation>自動辨識頁面並校正透視或彎曲變形</translation>
    </message>
    <message>
        <source>二维码/条码</source>
        <translation>QR 碼/條碼</translation>
    </message>
    <message>
        <source>识别二维码和常见条形码，结果可一键复制</source>
        <translation>辨識 QR 碼和常見條碼，結果可一鍵複製</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>去圓角留白</translation>
    </message>
    <message>
        <source>仅识别并自然补齐证件/卡片原有圆角，直角资料保持不变</source>
        <translation>僅辨識並自然補齊證件/卡片原有圓角，直角資料保持不變</translation>
    </message>
    <message>
        <source>图文水印</source>
        <translation>圖文浮水印</translation>
    </message>
    <message>
        <source>为当前页面添加文字水印，支持字体、颜色、位置和模式调整</source>
        <translation>為目前頁面加入文字浮水印，支援字型、顏色、位置和模式調整</translation>
    </message>
    <message>
        <source>统一规格</source>
        <translation>統一規格</translation>
    </message>
    <message>
        <source>批量专属</source>
        <translation>批次專屬</translation>
    </message>
    <message>
        <source>将所有页面统一到同一尺寸</source>
        <translation>將所有頁面統一為同一尺寸</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>偵測空白頁</translation>
    </message>
    <message>
        <source>识别并选中疑似空白扫描页</source>
        <translation>辨識並選取疑似空白的掃描頁</translation>
    </message>
    <message>
        <source>孔洞填充</source>
        <translation>孔洞填補</translation>
    </message>
    <message>
        <source>装订孔/穿孔位置自动填充纸张底色</source>
        <translation>裝訂孔/穿孔位置自動填補紙張底色</translation>
    </message>
    <message>
        <source>去水印</source>
        <translation>去除浮水印</translation>
    </message>
    <message>
        <source>自动淡化常见浅色文字水印、平铺水印和底纹水印</source>
        <translation>自動淡化常見淺色文字浮水印、平鋪浮水印和底紋浮水印</translation>
    </message>
    <message>
        <source>批量添加文字水印</source>
        <translation>批次加入文字浮水印</translation>
    </message>
    <message>
        <source>去除黑边</source>
        <translation>去除黑邊</translation>
    </message>
    <message>
        <source>检测与边缘相连的扫描暗边并修复为纸张底色（不裁切尺寸）</source>
        <translation>偵測與邊緣相連的掃描暗邊並修復為紙張底色（不裁切尺寸）</translation>
    </message>
    <message>
        <source>自动纠偏</source>
        <translation>自動校正傾斜</translation>
    </message>
    <message>
        <source>霍夫线检测倾角并旋转校正</source>
        <translation>以霍夫線偵測傾角並旋轉校正</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/appsettingsdialog</name>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>儲存設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/apptopnav</name>
    <message>
        <source>高拍仪采集</source>
        <translation>高拍儀擷取</translation>
    </message>
    <message>
        <source>扫描仪采集</source>
        <translation>掃描器擷取</translation>
    </message>
    <message>
        <source>编辑处理</source>
        <translation>編輯處理</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/barcoderesultpanel</name>
    <message>
        <source>条码识别结果</source>
        <translation>條碼辨識結果</translation>
    </message>
    <message>
        <source>全部复制</source>
        <translation>全部複製</translation>
    </message>
    <message>
        <source>关闭条码识别结果</source>
        <translation>關閉條碼辨識結果</translation>
    </message>
    <message>
        <source>未识别到条码</source>
        <translation>未辨識到條碼</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/batchtooldialog</name>
    <message>
        <source>批量处理 · %1</source>
        <translation>批次處理 · %1</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>共 %1 页将被检测</source>
        <translation>共 %1 頁將被檢測</translation>
    </message>
    <message>
        <source>共 %1 页将被处理</source>
        <translation>共 %1 頁將被處理</translation>
    </message>
    <message>
        <source>300（默认）</source>
        <translation>300（預設）</translation>
    </message>
    <message>
        <source>用于将 PDF 渲染为位图的分辨率；越高越清晰，文件越大。
默认 300 DPI，适合日常文档打印质量。</source>
        <translation>用於將 PDF 轉譯為點陣圖的解析度；越高越清晰，檔案越大。
預設 300 DPI，適合日常文件列印品質。</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>开始检测</source>
        <translation>開始檢測</translation>
    </message>
    <message>
        <source>（无可用页面）</source>
        <translation>（無可用頁面）</translation>
    </message>
    <message>
        <source>批量处理 · </source>
        <translation>批次處理 · </translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/batchtoolparamwidget</name>
    <message>
        <source>批量旋转</source>
        <translation>批次旋轉</translation>
    </message>
    <message>
        <source>左边距</source>
        <translation>左邊距</translation>
    </message>
    <message>
        <source>右边距</source>
        <translation>右邊距</translation>
    </message>
    <message>
        <source>上边距</source>
        <translation>上邊距</translation>
    </message>
    <message>
        <source>下边距</source>
        <translation>下邊距</translation>
    </message>
    <message>
        <source>按页面百分比从四边裁去。</source>
        <translation>按頁面百分比從四邊裁去。</translation>
    </message>
    <message>
        <source>裁剪</source>
        <translation>裁切</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>對比</translation>
    </message>
    <message>
        <source>锐度</source>
        <translation>銳利度</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>清晰度</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>飽和度</translation>
    </message>
    <message>
        <source>批量 · 色相调节</source>
        <translation>批次 · 色相調節</translation>
    </message>
    <message>
        <source>文字粗细</source>
        <translation>文字粗細</translation>
    </message>
    <message>
        <source>向右加粗笔画，向左变细。</source>
        <translation>向右加粗筆畫，向左變細。</translation>
    </message>
    <message>
        <source>批量 · 文字粗细</source>
        <translation>批次 · 文字粗細</translation>
    </message>
    <message>
        <source>彩色（原始）</source>
        <translation>彩色（原始）</translation>
    </message>
    <message>
        <source>灰度模式</source>
        <translation>灰階模式</translation>
    </message>
    <message>
        <source>纯黑白</source>
        <translation>純黑白</translation>
    </message>
    <message>
        <source>自动优化</source>
        <translation>自動最佳化</translation>
    </message>
    <message>
        <source>智能增强</source>
        <translation>智慧增強</translation>
    </message>
    <message>
        <source>公文模式（红头）</source>
        <translation>公文模式（紅頭）</translation>
    </message>
    <message>
        <source>白纸印章</source>
        <translation>白紙印章</translation>
    </message>
    <message>
        <source>证件底纹</source>
        <translation>證件底紋</translation>
    </message>
    <message>
        <source>彩色增强</source>
        <translation>彩色增強</translation>
    </message>
    <message>
        <source>古籍模式</source>
        <translation>古籍模式</translation>
    </message>
    <message>
        <source>无优化</source>
        <translation>無最佳化</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>批量 · 色彩模式</source>
        <translation>批次 · 色彩模式</translation>
    </message>
    <message>
        <source>彩色白底</source>
        <translation>彩色白底</translation>
    </message>
    <message>
        <source>灰度白底</source>
        <translation>灰階白底</translation>
    </message>
    <message>
        <source>轻度</source>
        <translation>輕度</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>较强</source>
        <translation>較強</translation>
    </message>
    <message>
        <source>保留其它彩色内容</source>
        <translation>保留其他彩色內容</translation>
    </message>
    <message>
        <source>增强模式</source>
        <translation>增強模式</translation>
    </message>
    <message>
        <source>增强强度</source>
        <translation>增強強度</translation>
    </message>
    <message>
        <source>去斑</source>
        <translation>去斑</translation>
    </message>
    <message>
        <source>批量 · 文档增强</source>
        <translation>批次 · 文件增強</translation>
    </message>
    <message>
        <source>锁定纵横比</source>
        <translation>鎖定縱橫比</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>寬</translation>
    </message>
    <message>
        <source>高</source>
        <translation>高</translation>
    </message>
    <message>
        <source>输出质量</source>
        <translation>輸出品質</translation>
    </message>
    <message>
        <source>批量 · 尺寸调整</source>
        <translation>批次 · 尺寸調整</translation>
    </message>
    <message>
        <source>将红头、绿头文字统一为所选颜色。</source>
        <translation>將紅頭、綠頭文字統一為所選顏色。</translation>
    </message>
    <message>
        <source>批量 · 红/绿头文件</source>
        <translation>批次 · 紅/綠頭文件</translation>
    </message>
    <message>
        <source>推荐样式</source>
        <translation>推薦樣式</translation>
    </message>
    <message>
        <source>水印文字</source>
        <translation>浮水印文字</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>字級</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>批量 · 文字水印</source>
        <translation>批次 · 文字浮水印</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>選擇圖片</translation>
    </message>
    <message>
        <source>平铺</source>
        <translation>平鋪</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>四角</source>
        <translation>四角</translation>
    </message>
    <message>
        <source>选择水印图片</source>
        <translation>選擇浮水印圖片</translation>
    </message>
    <message>
        <source>水印图片</source>
        <translation>浮水印圖片</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>排布</source>
        <translation>排布</translation>
    </message>
    <message>
        <source>批量 · 图片水印</source>
        <translation>批次 · 圖片浮水印</translation>
    </message>
    <message>
        <source>去除强度</source>
        <translation>去除強度</translation>
    </message>
    <message>
        <source>批量 · 去水印</source>
        <translation>批次 · 去浮水印</translation>
    </message>
    <message>
        <source>检测灵敏度</source>
        <translation>檢測靈敏度</translation>
    </message>
    <message>
        <source>灵敏度越高，越多的深色边缘会被当作黑边去除。</source>
        <translation>靈敏度越高，越多的深色邊緣會被當作黑邊去除。</translation>
    </message>
    <message>
        <source>批量 · 去除黑边</source>
        <translation>批次 · 去除黑邊</translation>
    </message>
    <message>
        <source>修复为纸色（inpaint）</source>
        <translation>修復為紙色（inpaint）</translation>
    </message>
    <message>
        <source>直接填白</source>
        <translation>直接填白</translation>
    </message>
    <message>
        <source>边缘填充</source>
        <translation>邊緣填充</translation>
    </message>
    <message>
        <source>批量 · 专业裁剪</source>
        <translation>批次 · 專業裁剪</translation>
    </message>
    <message>
        <source>左侧（常见骑马钉/平订）</source>
        <translation>左側（常見騎馬釘/平訂）</translation>
    </message>
    <message>
        <source>右侧</source>
        <translation>右側</translation>
    </message>
    <message>
        <source>上方（横向翻页）</source>
        <translation>上方（橫向翻頁）</translation>
    </message>
    <message>
        <source>装订边</source>
        <translation>裝訂邊</translation>
    </message>
    <message>
        <source>批量 · 书籍裁边</source>
        <translation>批次 · 書籍裁邊</translation>
    </message>
    <message>
        <source>±5°（微调）</source>
        <translation>±5°（微調）</translation>
    </message>
    <message>
        <source>±10°（默认）</source>
        <translation>±10°（預設）</translation>
    </message>
    <message>
        <source>±15°（大倾斜）</source>
        <translation>±15°（大傾斜）</translation>
    </message>
    <message>
        <source>纠偏角度范围</source>
        <translation>糾偏角度範圍</translation>
    </message>
    <message>
        <source>最低置信度</source>
        <translation>最低信賴度</translation>
    </message>
    <message>
        <source>置信度低于该值的页面保持原样。</source>
        <translation>置信度低於該值的頁面保持原樣。</translation>
    </message>
    <message>
        <source>批量 · 自动纠偏</source>
        <translation>批次 · 自動糾偏</translation>
    </message>
    <message>
        <source>A3 竖版（3508×4961）</source>
        <translation>A3 豎版（3508×4961）</translation>
    </message>
    <message>
        <source>A3 横版（4961×3508）</source>
        <translation>A3 橫版（4961×3508）</translation>
    </message>
    <message>
        <source>A4 竖版（2480×3508）</source>
        <translation>A4 豎版（2480×3508）</translation>
    </message>
    <message>
        <source>A4 横版（3508×2480）</source>
        <translation>A4 橫版（3508×2480）</translation>
    </message>
    <message>
        <source>A5 竖版（1748×2480）</source>
        <translation>A5 豎版（1748×2480）</translation>
    </message>
    <message>
        <source>A5 横版（2480×1748）</source>
        <translation>A5 橫版（2480×1748）</translation>
    </message>
    <message>
        <source>B5 竖版（2079×2953）</source>
        <translation>B5 豎版（2079×2953）</translation>
    </message>
    <message>
        <source>B5 横版（2953×2079）</source>
        <translation>B5 橫版（2953×2079）</translation>
    </message>
    <message>
        <source>16K 竖版（2268×3213）</source>
        <translation>16K 豎版（2268×3213）</translation>
    </message>
    <message>
        <source>16K 横版（3213×2268）</source>
        <translation>16K 橫版（3213×2268）</translation>
    </message>
    <message>
        <source>Letter 竖版（2550×3300）</source>
        <translation>Letter 豎版（2550×3300）</translation>
    </message>
    <message>
        <source>Letter 横版（3300×2550）</source>
        <translation>Letter 橫版（3300×2550）</translation>
    </message>
    <message>
        <source>Legal 竖版（2550×4200）</source>
        <translation>Legal 豎版（2550×4200）</translation>
    </message>
    <message>
        <source>Legal 横版（4200×2550）</source>
        <translation>Legal 橫版（4200×2550）</translation>
    </message>
    <message>
        <source>二代身份证横版（1024×646）</source>
        <translation>二代身分證橫版（1024×646）</translation>
    </message>
    <message>
        <source>银行卡横版（1012×638）</source>
        <translation>銀行卡橫版（1012×638）</translation>
    </message>
    <message>
        <source>小票窄幅（1200×3000）</source>
        <translation>小票窄幅（1200×3000）</translation>
    </message>
    <message>
        <source>票据常规（1800×3200）</source>
        <translation>票據常規（1800×3200）</translation>
    </message>
    <message>
        <source>自定义宽×高</source>
        <translation>自訂寬×高</translation>
    </message>
    <message>
        <source>适应（保持比例，留边）</source>
        <translation>適應（保持比例，留邊）</translation>
    </message>
    <message>
        <source>填充（保持比例，裁剪）</source>
        <translation>填充（保持比例，裁剪）</translation>
    </message>
    <message>
        <source>拉伸（强制充满）</source>
        <translation>拉伸（強制填滿）</translation>
    </message>
    <message>
        <source>目标规格</source>
        <translation>目標規格</translation>
    </message>
    <message>
        <source>缩放方式</source>
        <translation>縮放方式</translation>
    </message>
    <message>
        <source>批量 · 统一规格</source>
        <translation>批次 · 統一規格</translation>
    </message>
    <message>
        <source>删除力度</source>
        <translation>刪除力度</translation>
    </message>
    <message>
        <source>向右更容易判为空白页，向左更保守。</source>
        <translation>向右更容易判為空白頁，向左更保守。</translation>
    </message>
    <message>
        <source>检测空白页</source>
        <translation>偵測空白頁</translation>
    </message>
    <message>
        <source>圆角半径</source>
        <translation>圓角半徑</translation>
    </message>
    <message>
        <source>去圆角留白</source>
        <translation>去圓角留白</translation>
    </message>
    <message>
        <source>最小孔半径</source>
        <translation>最小孔半徑</translation>
    </message>
    <message>
        <source>最大孔半径</source>
        <translation>最大孔半徑</translation>
    </message>
    <message>
        <source>批量 · 孔洞填充</source>
        <translation>批次 · 孔洞填充</translation>
    </message>
    <message>
        <source> 位</source>
        <translation> 位</translation>
    </message>
    <message>
        <source>命名模板</source>
        <translation>命名範本</translation>
    </message>
    <message>
        <source>起始序号</source>
        <translation>起始序號</translation>
    </message>
    <message>
        <source>批量 · 重命名</source>
        <translation>批次 · 重新命名</translation>
    </message>
    <message>
        <source>该工具没有可调参数，点击「保存 / 另存为」将按默认策略批量处理。</source>
        <translation>該工具沒有可調參數，點擊「儲存 / 另存新檔」將按預設策略批次處理。</translation>
    </message>
    <message>
        <source>左右拼接（横向）</source>
        <translation>左右拼接（橫向）</translation>
    </message>
    <message>
        <source>上下拼接（纵向）</source>
        <translation>上下拼接（縱向）</translation>
    </message>
    <message>
        <source>拼接方向</source>
        <translation>拼接方向</translation>
    </message>
    <message>
        <source>间距（像素）</source>
        <translation>間距（像素）</translation>
    </message>
    <message>
        <source>正反面拼接</source>
        <translation>正反面拼接</translation>
    </message>
    <message>
        <source>自动展平</source>
        <translation>自動展平</translation>
    </message>
    <message>
        <source>自动识别当前页面：平整页面校正透视，弯曲页面自动展平。检测到多个页面时可选择保留或替换原图；边界不清晰或处理失败时保留完整原图。</source>
        <translation>自動識別目前頁面：平整頁面校正透視，彎曲頁面自動展平。偵測到多個頁面時可選擇保留或取代原圖；邊界不清晰或處理失敗時保留完整原圖。</translation>
    </message>
    <message>
        <source>导出为</source>
        <translation>匯出為</translation>
    </message>
    <message>
        <source>不对图像做额外处理。点击「保存」会覆盖原文件，点击「另存为」会按原格式生成一份副本。</source>
        <translation>不對圖像做額外處理。點擊「儲存」會覆蓋原檔案，點擊「另存新檔」會按原格式產生一份副本。</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>保密</source>
        <translation>保密</translation>
    </message>
    <message>
        <source>绝密</source>
        <translation>絕密</translation>
    </message>
    <message>
        <source>严禁复制</source>
        <translation>嚴禁複製</translation>
    </message>
    <message>
        <source>内部资料</source>
        <translation>內部資料</translation>
    </message>
    <message>
        <source>保密斜纹</source>
        <translation>保密斜紋</translation>
    </message>
    <message>
        <source>绝密斜纹</source>
        <translation>絕密斜紋</translation>
    </message>
    <message>
        <source>严禁复制斜纹</source>
        <translation>嚴禁複製斜紋</translation>
    </message>
    <message>
        <source>内部资料斜纹</source>
        <translation>內部資料斜紋</translation>
    </message>
    <message>
        <source>序号补零</source>
        <translation>序號補零</translation>
    </message>
    <message>
        <source>可用变量：{seq} 序号、{date} 日期(yyyyMMdd)、{orig} 原文件名</source>
        <translation>可用變數：{seq} 序號、{date} 日期(yyyyMMdd)、{orig} 原檔名</translation>
    </message>
    <message>
        <source>批量 · </source>
        <translation>批次 · </translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/browsefilewidget</name>
    <message>
        <source>双击打开</source>
        <translation>按兩下開啟</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/canvascontextbar</name>
    <message>
        <source>线宽</source>
        <translation>線寬</translation>
    </message>
    <message>
        <source>块度</source>
        <translation>塊度</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>強度</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>字級</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>搜索字体</source>
        <translation>搜尋字型</translation>
    </message>
    <message>
        <source>加粗</source>
        <translation>粗體</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>填滿</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>字色</source>
        <translation>字色</translation>
    </message>
    <message>
        <source>选择文字颜色</source>
        <translation>選擇文字顏色</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>选择描边颜色</source>
        <translation>選擇描邊顏色</translation>
    </message>
    <message>
        <source>无</source>
        <translation>無</translation>
    </message>
    <message>
        <source>选择填充颜色</source>
        <translation>選擇填滿顏色</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/devicemanagementsettingspage</name>
    <message>
        <source>由企业管理员完成一次绑定。绑定后客户端会静默上报，软件升级、覆盖重装和清除普通应用数据都不会解除绑定。</source>
        <translation>由企業管理員完成一次綁定。綁定後用戶端會靜默回報，軟體升級、覆蓋重新安裝和清除一般應用程式資料都不會解除綁定。</translation>
    </message>
    <message>
        <source>企业后台绑定</source>
        <translation>企業後台綁定</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>連線狀態</translation>
    </message>
    <message>
        <source>例如：https://audit.example.com 或 http://192.168.1.10:8080</source>
        <translation>例如：https://audit.example.com 或 http://192.168.1.10:8080</translation>
    </message>
    <message>
        <source>服务器地址</source>
        <translation>伺服器位址</translation>
    </message>
    <message>
        <source>例如：财务部扫描电脑</source>
        <translation>例如：財務部掃描電腦</translation>
    </message>
    <message>
        <source>设备名称</source>
        <translation>裝置名稱</translation>
    </message>
    <message>
        <source>设备码</source>
        <translation>裝置碼</translation>
    </message>
    <message>
        <source>接入密码</source>
        <translation>接入密碼</translation>
    </message>
    <message>
        <source>输入后台设置的设备接入密码</source>
        <translation>輸入後台設定的裝置接入密碼</translation>
    </message>
    <message>
        <source>取消修改</source>
        <translation>取消修改</translation>
    </message>
    <message>
        <source>设备码由系统自动生成，不能手动修改。更换服务器地址或设备名称时，请先点击“修改绑定信息”并输入接入密码。</source>
        <translation>裝置碼由系統自動產生，不能手動修改。更換伺服器位址或裝置名稱時，請先點選「修改綁定資訊」並輸入接入密碼。</translation>
    </message>
    <message>
        <source>绑定后台</source>
        <translation>綁定後台</translation>
    </message>
    <message>
        <source>保存修改</source>
        <translation>儲存修改</translation>
    </message>
    <message>
        <source>修改绑定信息</source>
        <translation>修改綁定資訊</translation>
    </message>
    <message>
        <source>最近验证：%1</source>
        <translation>最近驗證：%1</translation>
    </message>
    <message>
        <source>输入后台地址和接入密码完成绑定</source>
        <translation>輸入後台位址和接入密碼完成綁定</translation>
    </message>
    <message>
        <source>正在验证企业后台连接…</source>
        <translation>正在驗證企業後台連線…</translation>
    </message>
    <message>
        <source>请输入设备接入密码。保存修改时将由企业后台验证，密码不会保存在本机。</source>
        <translation>請輸入裝置接入密碼。儲存修改時將由企業後台驗證，密碼不會儲存在本機。</translation>
    </message>
    <message>
        <source>输入至少 8 位接入密码</source>
        <translation>輸入至少 8 位接入密碼</translation>
    </message>
    <message>
        <source>密码至少需要 8 位</source>
        <translation>密碼至少需要 8 位</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>继续修改</source>
        <translation>繼續修改</translation>
    </message>
    <message>
        <source>使用未加密的 HTTP 连接？</source>
        <translation>使用未加密的 HTTP 連線？</translation>
    </message>
    <message>
        <source>我是管理员，仍使用 HTTP</source>
        <translation>我是管理員，仍使用 HTTP</translation>
    </message>
    <message>
        <source>接入密码，以及此后的设备码、审计事件和页面图片，都将以明文发送到以下地址，同一网络中的其他人可能截获它们：
%1

建议改用 HTTPS 地址。只有在受信任的内部网络中，才应由管理员确认继续使用 HTTP。</source>
        <translation>接入密碼，以及此後的裝置碼、稽核事件和頁面圖片，都將以明文傳送到以下位址，同一網路中的其他人可能截獲它們：
%1

建議改用 HTTPS 位址。只有在受信任的內部網路中，才應由管理員確認繼續使用 HTTP。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/exportformatpopover</name>
    <message>
        <source>选择导出格式</source>
        <translation>選擇匯出格式</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/exportpreviewdialog</name>
    <message>
        <source>导出预览</source>
        <translation>匯出預覽</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>页码范围</source>
        <translation>頁碼範圍</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>没有可导出的页面</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>第 %1 / %2 页</source>
        <translation>第 %1 / %2 頁</translation>
    </message>
    <message>
        <source>无法生成预览</source>
        <translation>無法產生預覽</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel</name>
    <message>
        <source>返回文件夹文件列表</source>
        <translation>返回資料夾檔案清單</translation>
    </message>
    <message>
        <source>页面预览</source>
        <translation>頁面預覽</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>新增檔案</translation>
    </message>
    <message>
        <source>暂无页面</source>
        <translation>暫無頁面</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>全選</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>反向選取</translation>
    </message>
    <message>
        <source>删除选中页面</source>
        <translation>刪除選取的頁面</translation>
    </message>
    <message>
        <source>按格式全选</source>
        <translation>依格式全選</translation>
    </message>
    <message>
        <source>已选 0/0</source>
        <translation>已選 0/0</translation>
    </message>
    <message>
        <source>切换单列/双列</source>
        <translation>切換單欄/雙欄</translation>
    </message>
    <message>
        <source>全部图片</source>
        <translation>全部圖片</translation>
    </message>
    <message>
        <source>全部 PDF</source>
        <translation>全部 PDF</translation>
    </message>
    <message>
        <source>全部 OFD</source>
        <translation>全部 OFD</translation>
    </message>
    <message>
        <source>暂无可打开的保存位置</source>
        <translation>暫無可開啟的儲存位置</translation>
    </message>
    <message>
        <source>点击打开文件所在文件夹</source>
        <translation>按一下開啟檔案所在資料夾</translation>
    </message>
    <message>
        <source>无法打开此位置：%1</source>
        <translation>無法開啟此位置：%1</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>（未找到支持的文件，深度≤%1）</source>
        <translation>（未找到支援的檔案，深度≤%1）</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>檔案清單</translation>
    </message>
    <message>
        <source>%1 · %2 项</source>
        <translation>%1 · %2 項</translation>
    </message>
    <message>
        <source>切换单列</source>
        <translation>切換單欄</translation>
    </message>
    <message>
        <source>切换双列</source>
        <translation>切換雙欄</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/filepanel_selection</name>
    <message>
        <source>待合并 %1/2</source>
        <translation>待合併 %1/2</translation>
    </message>
    <message>
        <source>已选 %1/%2</source>
        <translation>已選 %1/%2</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/helppopup</name>
    <message>
        <source>是一款聚焦「采、编、看」核心流程的全流程图像软件，覆盖图像的采集、编辑与查看。

支持导入 JPG、PNG、TIFF、PDF、OFD 等格式的文件；查看时可旋转、缩放和全屏浏览；编辑时提供色彩模式、文字识别、二维码识别、文字提取、裁剪、水印添加、批量重命名以及多种格式导出等功能。

支持常见的高拍仪和扫描仪，采集时即可对图像进行优化处理。

适用于文档扫描、图片编辑和图像采集等场景，可在 Windows、macOS 和 Linux 上使用，一个入口即可连接多种设备完成扫描。</source>
        <translation>是一款聚焦「採、編、看」核心流程的全流程影像軟體，涵蓋影像的擷取、編輯與檢視。

支援匯入 JPG、PNG、TIFF、PDF、OFD 等格式的檔案；檢視時可旋轉、縮放和全螢幕瀏覽；編輯時提供色彩模式、文字辨識、QR 碼辨識、文字擷取、裁切、浮水印、批次重新命名以及多種格式匯出等功能。

支援常見的高拍儀和掃描器，擷取時即可對影像進行最佳化處理。

適用於文件掃描、圖片編輯和影像擷取等情境，可在 Windows、macOS 和 Linux 上使用，一個入口即可連接多種裝置完成掃描。</translation>
    </message>
    <message>
        <source>图像编辑
  • 旋转 / 翻转 / 自动纠偏
  • 色彩调节（对比度、锐度、清晰度、饱和度）
  • 色彩模式切换（彩色 / 灰度 / 黑白 / 印章红）
  • 框选、专业裁剪、去边框
  • 水印添加

文字与识别
  • 离线文字识别（OCR）
  • 二维码 / 条形码识别
  • 文字提取并导出为 TXT / Word

批量处理
  • 批量旋转、裁剪、色彩优化
  • 批量重命名 / 统一尺寸
  • 多格式批量导出（PNG / JPG / PDF）

文件支持
  • 导入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • 导出：PNG, JPG, PDF, TXT, DOCX</source>
        <translation>影像編輯
  • 旋轉 / 翻轉 / 自動校正傾斜
  • 色彩調整（對比度、銳利度、清晰度、飽和度）
  • 色彩模式切換（彩色 / 灰階 / 黑白 / 印章紅）
  • 框選、專業裁切、去邊框
  • 浮水印

文字與辨識
  • 離線文字辨識（OCR）
  • QR 碼 / 條碼辨識
  • 文字擷取並匯出為 TXT / Word

批次處理
  • 批次旋轉、裁切、色彩最佳化
  • 批次重新命名 / 統一尺寸
  • 多格式批次匯出（PNG / JPG / PDF）

檔案支援
  • 匯入：JPG, PNG, BMP, GIF, WebP, TIFF, PDF, OFD
  • 匯出：PNG, JPG, PDF, TXT, DOCX</translation>
    </message>
    <message>
        <source>Q: 文字识别不可用怎么办？
A: 请重启软件后重试；如果仍然不可用，请检查安装是否完整或联系技术支持。

Q: PDF 打开失败？
A: 请确认文件没有损坏或加密，然后重新打开；如果其他 PDF 也无法打开，请联系技术支持。

Q: OFD 文件无法打开？
A: 请确认文件有效且没有损坏；如果其他 OFD 也无法打开，请联系技术支持。</source>
        <translation>Q: 文字辨識無法使用怎麼辦？
A: 請重新啟動軟體後重試；如果仍然無法使用，請檢查安裝是否完整或聯絡技術支援。

Q: PDF 開啟失敗？
A: 請確認檔案沒有損壞或加密，然後重新開啟；如果其他 PDF 也無法開啟，請聯絡技術支援。

Q: OFD 檔案無法開啟？
A: 請確認檔案有效且沒有損壞；如果其他 OFD 也無法開啟，請聯絡技術支援。</translation>
    </message>
    <message>
        <source> v%1

致力于打造高效、易用的文档处理工具，为文档扫描、图片编辑和图像采集场景提供一站式解决方案。

如有问题或建议，请通过以下方式联系我们：
  邮箱：support@vellumo.cn
  网站：https://www.vellumo.cn</source>
        <translation> v%1

致力於打造高效、易用的文件處理工具，為文件掃描、圖片編輯和影像擷取情境提供一站式解決方案。

如有問題或建議，請透過以下方式聯絡我們：
  電子郵件：support@vellumo.cn
  網站：https://www.vellumo.cn</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>软件概述</source>
        <translation>軟體概述</translation>
    </message>
    <message>
        <source>功能介绍</source>
        <translation>功能介紹</translation>
    </message>
    <message>
        <source>常见问题</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>關於我們</translation>
    </message>
    <message>
        <source>1. 软件概述</source>
        <translation>1. 軟體概述</translation>
    </message>
    <message>
        <source>2. 功能介绍</source>
        <translation>2. 功能介紹</translation>
    </message>
    <message>
        <source>3. 常见问题</source>
        <translation>3. 常見問題</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/insertpagestrip</name>
    <message>
        <source>从电脑插入到此处</source>
        <translation>從電腦插入到此處</translation>
    </message>
    <message>
        <source>扫描仪采集插入到此处</source>
        <translation>掃描器擷取插入到此處</translation>
    </message>
    <message>
        <source>高拍仪采集插入到此处</source>
        <translation>高拍儀擷取插入到此處</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/ocrresultpanel</name>
    <message>
        <source>OCR 识别结果</source>
        <translation>OCR 辨識結果</translation>
    </message>
    <message>
        <source> 复制</source>
        <translation> 複製</translation>
    </message>
    <message>
        <source>收起 OCR 结果</source>
        <translation>收起 OCR 結果</translation>
    </message>
    <message>
        <source>OCR 识别文字将显示在这里</source>
        <translation>OCR 辨識文字將顯示在這裡</translation>
    </message>
    <message>
        <source>%1 行</source>
        <translation>%1 行</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/pagethumbnail</name>
    <message>
        <source>第 %1 页</source>
        <translation>第 %1 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/rotateparampanel</name>
    <message>
        <source>快捷旋转</source>
        <translation>快速旋轉</translation>
    </message>
    <message>
        <source>左转 90°</source>
        <translation>左轉 90°</translation>
    </message>
    <message>
        <source>右转 90°</source>
        <translation>右轉 90°</translation>
    </message>
    <message>
        <source>旋转 180°</source>
        <translation>旋轉 180°</translation>
    </message>
    <message>
        <source>自动识别方向</source>
        <translation>自動辨識方向</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>水平翻轉</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>垂直翻轉</translation>
    </message>
    <message>
        <source>任意角度</source>
        <translation>任意角度</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/runtimelogpage</name>
    <message>
        <source>运行日志</source>
        <translation>執行記錄</translation>
    </message>
    <message>
        <source>这里记录软件运行过程中的关键信息。遇到打不开文件、扫描不到设备或闪退时，可以导出日志发给技术人员排查。</source>
        <translation>這裡記錄軟體執行過程中的關鍵資訊。遇到無法開啟檔案、找不到裝置或閃退時，可以匯出記錄傳給技術人員排查。</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>导出 TXT</source>
        <translation>匯出 TXT</translation>
    </message>
    <message>
        <source>保存位置：%1</source>
        <translation>儲存位置：%1</translation>
    </message>
    <message>
        <source>暂无日志。</source>
        <translation>暫無記錄。</translation>
    </message>
    <message>
        <source>最后刷新：%1    文件大小：%2 KB</source>
        <translation>最後重新整理：%1    檔案大小：%2 KB</translation>
    </message>
    <message>
        <source>日志已复制到剪贴板。</source>
        <translation>記錄已複製到剪貼簿。</translation>
    </message>
    <message>
        <source>运行日志-%1.txt</source>
        <translation>執行記錄-%1.txt</translation>
    </message>
    <message>
        <source>导出运行日志</source>
        <translation>匯出執行記錄</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>文字檔案 (*.txt)</translation>
    </message>
    <message>
        <source>日志已导出：%1</source>
        <translation>記錄已匯出：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/settingspopup</name>
    <message>
        <source>设置</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>快速鍵</translation>
    </message>
    <message>
        <source>常规</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>设备管理</source>
        <translation>裝置管理</translation>
    </message>
    <message>
        <source>运行日志</source>
        <translation>執行記錄</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>批量处理</source>
        <translation>批次處理</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>操作</translation>
    </message>
    <message>
        <source> v%1

一款聚焦「采、编、看」的全流程图像软件，支持 JPG/PNG/TIFF/PDF/OFD 等多格式文件导入，提供旋转、裁剪、色彩优化、文字识别、二维码识别、水印添加、批量重命名与多格式导出等功能。

兼容 Windows / macOS / Linux（UOS、银河麒麟）。</source>
        <translation> v%1

一款聚焦「採、編、看」的全流程影像軟體，支援 JPG/PNG/TIFF/PDF/OFD 等多格式檔案匯入，提供旋轉、裁切、色彩最佳化、文字辨識、QR 碼辨識、浮水印、批次重新命名與多格式匯出等功能。

相容 Windows / macOS / Linux（UOS、銀河麒麟）。</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>文档显示质量</source>
        <translation>文件顯示品質</translation>
    </message>
    <message>
        <source>影响 PDF/OFD 等文档打开后的预览清晰度。修改后从下一次打开文档开始生效。</source>
        <translation>影響 PDF/OFD 等文件開啟後的預覽清晰度。修改後從下一次開啟文件開始生效。</translation>
    </message>
    <message>
        <source>预设:</source>
        <translation>預設:</translation>
    </message>
    <message>
        <source>标准（150 DPI）</source>
        <translation>標準（150 DPI）</translation>
    </message>
    <message>
        <source>高清（200 DPI）</source>
        <translation>高畫質（200 DPI）</translation>
    </message>
    <message>
        <source>超清（300 DPI，默认）</source>
        <translation>超高畫質（300 DPI，預設）</translation>
    </message>
    <message>
        <source>文字识别效果</source>
        <translation>文字辨識效果</translation>
    </message>
    <message>
        <source>影响文字识别和需要识别文字的导出结果。修改后需重启软件才能生效。</source>
        <translation>影響文字辨識和需要辨識文字的匯出結果。修改後需重新啟動軟體才能生效。</translation>
    </message>
    <message>
        <source>识别效果优先（推荐）</source>
        <translation>辨識效果優先（建議）</translation>
    </message>
    <message>
        <source>识别速度优先</source>
        <translation>辨識速度優先</translation>
    </message>
    <message>
        <source>文字识别设置已保存</source>
        <translation>文字辨識設定已儲存</translation>
    </message>
    <message>
        <source>新的文字识别设置将在重启软件后生效。</source>
        <translation>新的文字辨識設定將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>AI 推理资源占用</source>
        <translation>AI 推論資源占用</translation>
    </message>
    <message>
        <source>适用于 OCR 和书籍页面识别，只调整 CPU 线程、推理内存复用和模型释放策略，不降低识别效果。低配置电脑建议选择“低内存”。修改后重启软件生效。</source>
        <translation>適用於 OCR 和書籍頁面辨識，只調整 CPU 執行緒、推論記憶體重複使用和模型釋放策略，不降低辨識效果。低配置電腦建議選擇「低記憶體」。修改後重新啟動軟體生效。</translation>
    </message>
    <message>
        <source>自动（推荐）</source>
        <translation>自動（建議）</translation>
    </message>
    <message>
        <source>低内存</source>
        <translation>低記憶體</translation>
    </message>
    <message>
        <source>均衡</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>高性能</source>
        <translation>高效能</translation>
    </message>
    <message>
        <source>AI 推理资源设置已保存</source>
        <translation>AI 推論資源設定已儲存</translation>
    </message>
    <message>
        <source>新的资源策略将在重启软件后生效。</source>
        <translation>新的資源策略將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>页面识别效果</source>
        <translation>頁面辨識效果</translation>
    </message>
    <message>
        <source>影响书籍双页识别、单页裁切和展平效果。速度优先为默认设置；修改后需重启软件才能生效。</source>
        <translation>影響書籍雙頁辨識、單頁裁切和展平效果。速度優先為預設設定；修改後需重新啟動軟體才能生效。</translation>
    </message>
    <message>
        <source>速度优先（默认）</source>
        <translation>速度優先（預設）</translation>
    </message>
    <message>
        <source>效果优先</source>
        <translation>效果優先</translation>
    </message>
    <message>
        <source>页面识别设置已保存</source>
        <translation>頁面辨識設定已儲存</translation>
    </message>
    <message>
        <source>新的页面识别设置将在重启软件后生效。</source>
        <translation>新的頁面辨識設定將在重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>最近文件与隐私</source>
        <translation>最近檔案與隱私</translation>
    </message>
    <message>
        <source>记录最近打开文件</source>
        <translation>記錄最近開啟的檔案</translation>
    </message>
    <message>
        <source>关闭后不再显示和写入最近打开记录；已有记录会同时清空。</source>
        <translation>關閉後不再顯示和寫入最近開啟記錄；已有記錄會同時清除。</translation>
    </message>
    <message>
        <source>最近打开记录</source>
        <translation>最近開啟記錄</translation>
    </message>
    <message>
        <source>清除记录</source>
        <translation>清除記錄</translation>
    </message>
    <message>
        <source>退出时清理缓存</source>
        <translation>結束時清除快取</translation>
    </message>
    <message>
        <source>退出后删除页面、编辑历史和采集缓存，不影响原文档及已保存文件；未保存的采集内容不会保留。其他实例运行时暂缓清理。</source>
        <translation>結束後刪除頁面、編輯歷史和擷取快取，不影響原始文件及已儲存的檔案；未儲存的擷取內容不會保留。其他執行個體執行時暫緩清除。</translation>
    </message>
    <message>
        <source>清除最近打开记录</source>
        <translation>清除最近開啟記錄</translation>
    </message>
    <message>
        <source>清除后，欢迎页不再显示这些最近打开项。此操作不会删除原文件。</source>
        <translation>清除後，歡迎頁不再顯示這些最近開啟項目。此操作不會刪除原始檔案。</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>恢复默认设置</source>
        <translation>還原預設設定</translation>
    </message>
    <message>
        <source>可按范围恢复高拍仪、扫描仪及其他已保存的设置。文档和最近打开记录不会被删除。</source>
        <translation>可依範圍還原高拍儀、掃描器及其他已儲存的設定。文件和最近開啟記錄不會被刪除。</translation>
    </message>
    <message>
        <source>选择要恢复的设置…</source>
        <translation>選擇要還原的設定…</translation>
    </message>
    <message>
        <source>恢复所选设置</source>
        <translation>還原所選設定</translation>
    </message>
    <message>
        <source>选择需要恢复的范围。恢复后无法撤销；采集页面中的设置会在重新进入页面或重启应用后生效。</source>
        <translation>選擇需要還原的範圍。還原後無法復原；擷取頁面中的設定會在重新進入頁面或重新啟動應用程式後生效。</translation>
    </message>
    <message>
        <source>常规设置</source>
        <translation>一般設定</translation>
    </message>
    <message>
        <source>文档显示质量、文字识别、处理速度、导出和隐私设置。</source>
        <translation>文件顯示品質、文字辨識、處理速度、匯出和隱私設定。</translation>
    </message>
    <message>
        <source>高拍仪设置</source>
        <translation>高拍儀設定</translation>
    </message>
    <message>
        <source>设备选择、页面模式、色彩处理、裁切、展平和自定义处理。</source>
        <translation>裝置選擇、頁面模式、色彩處理、裁切、展平和自訂處理。</translation>
    </message>
    <message>
        <source>扫描仪设置</source>
        <translation>掃描器設定</translation>
    </message>
    <message>
        <source>设备选择、来源、分辨率、色彩、亮度和扫描后处理。</source>
        <translation>裝置選擇、來源、解析度、色彩、亮度和掃描後處理。</translation>
    </message>
    <message>
        <source>保存与导出</source>
        <translation>儲存與匯出</translation>
    </message>
    <message>
        <source>采集保存目录、格式、命名规则、快速保存和默认导出质量。</source>
        <translation>擷取儲存目錄、格式、命名規則、快速儲存和預設匯出品質。</translation>
    </message>
    <message>
        <source>界面个性化</source>
        <translation>介面個人化</translation>
    </message>
    <message>
        <source>窗口布局、画布工具样式和已关闭的操作提示。</source>
        <translation>視窗配置、畫布工具樣式和已關閉的操作提示。</translation>
    </message>
    <message>
        <source>所选设置已恢复。文字识别设置将在重启软件后生效；其他设置请重新进入相应页面或重启软件后使用。</source>
        <translation>所選設定已還原。文字辨識設定將在重新啟動軟體後生效；其他設定請重新進入相應頁面或重新啟動軟體後使用。</translation>
    </message>
    <message>
        <source>所选设置已恢复。相关设置将在重新进入相应页面或重启软件后生效。</source>
        <translation>所選設定已還原。相關設定將在重新進入相應頁面或重新啟動軟體後生效。</translation>
    </message>
    <message>
        <source>已恢复默认设置</source>
        <translation>已還原預設設定</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/toolsidebar</name>
    <message>
        <source>单张</source>
        <translation>單張</translation>
    </message>
    <message>
        <source>批量</source>
        <translation>批次</translation>
    </message>
    <message>
        <source>  导出为</source>
        <translation>  匯出為</translation>
    </message>
    <message>
        <source>  打印</source>
        <translation>  列印</translation>
    </message>
    <message>
        <source>敬请期待</source>
        <translation>敬請期待</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/widgets/zoomcontrol</name>
    <message>
        <source>缩小</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
</context>
<context>
    <name>Quillo::quillotool/main</name>
    <message>
        <source>系统没有提供可写的应用缓存目录</source>
        <translation>系統沒有提供可寫入的應用程式快取目錄</translation>
    </message>
    <message>
        <source>初始化编辑工作区失败</source>
        <translation>初始化編輯工作區失敗</translation>
    </message>
    <message>
        <source>无法初始化编辑工作区：%1</source>
        <translation>無法初始化編輯工作區：%1</translation>
    </message>
    <message>
        <source>文件夹浏览依赖初始化失败</source>
        <translation>資料夾瀏覽相依元件初始化失敗</translation>
    </message>
    <message>
        <source>无法初始化文件夹浏览：%1</source>
        <translation>無法初始化資料夾瀏覽：%1</translation>
    </message>
    <message>
        <source>浏览批处理依赖初始化失败</source>
        <translation>瀏覽批次處理相依元件初始化失敗</translation>
    </message>
    <message>
        <source>无法初始化浏览批处理：%1</source>
        <translation>無法初始化瀏覽批次處理：%1</translation>
    </message>
</context>
<context>
    <name>SettingsPopup</name>
    <message>
        <source>界面语言</source>
        <translation>介面語言</translation>
    </message>
    <message>
        <source>更改界面语言将在重新启动应用后生效。</source>
        <translation>變更介面語言將在重新啟動應用程式後生效。</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>語言:</translation>
    </message>
    <message>
        <source>跟随系统（%1）</source>
        <translation>跟隨系統（%1）</translation>
    </message>
    <message>
        <source>界面语言已保存</source>
        <translation>介面語言已儲存</translation>
    </message>
    <message>
        <source>请重新启动应用以使用新的界面语言。当前文档不会被关闭。</source>
        <translation>請重新啟動應用程式以使用新的介面語言。目前的文件不會被關閉。</translation>
    </message>
    <message>
        <source>所选设置已恢复。界面语言和文字识别设置将在重启软件后生效。</source>
        <translation>所選設定已還原。介面語言和文字辨識設定將在重新啟動軟體後生效。</translation>
    </message>
</context>
<context>
    <name>doc::integration::ScannerProbeClient</name>
    <message>
        <source>扫描仪检测超时（%1 秒）</source>
        <translation>掃描器偵測逾時（%1 秒）</translation>
    </message>
    <message>
        <source>扫描仪检测程序输出超过 1 MB 限制</source>
        <translation>掃描器偵測程式輸出超過 1 MB 限制</translation>
    </message>
    <message>
        <source>扫描仪检测程序异常退出（代码 %1）</source>
        <translation>掃描器偵測程式異常結束（代碼 %1）</translation>
    </message>
    <message>
        <source>扫描仪检测程序返回了无效数据：%1</source>
        <translation>掃描器偵測程式傳回了無效資料：%1</translation>
    </message>
    <message>
        <source>无法启动扫描仪检测程序：%1</source>
        <translation>無法啟動掃描器偵測程式：%1</translation>
    </message>
</context>
<context>
    <name>doc::integration::ScannerServiceBackend</name>
    <message>
        <source>扫描仪查找失败，请检查设备连接后刷新列表。</source>
        <translation>尋找掃描器失敗，請檢查裝置連線後重新整理清單。</translation>
    </message>
    <message>
        <source>扫描仪查找超过 %1 秒，已停止等待无响应的驱动；可以继续使用已发现的设备。</source>
        <translation>尋找掃描器超過 %1 秒，已停止等待無回應的驅動程式；仍可使用已找到的裝置。</translation>
    </message>
    <message>
        <source>扫描仪正在传输页面…</source>
        <translation>掃描器正在傳輸頁面…</translation>
    </message>
    <message>
        <source>扫描仪已启动，正在等待页面…</source>
        <translation>掃描器已啟動，正在等待頁面…</translation>
    </message>
</context>
<context>
    <name>doc::integration::TwainScanProcess</name>
    <message>
        <source>未指定 TWAIN 扫描设备</source>
        <translation>未指定 TWAIN 掃描裝置</translation>
    </message>
    <message>
        <source>上一轮 TWAIN 扫描仍在收尾，请稍候重试。</source>
        <translation>上一輪 TWAIN 掃描仍在收尾，請稍候重試。</translation>
    </message>
    <message>
        <source>扫描仪正在从强制取消中恢复，请等待约 %1 秒后重试。</source>
        <translation>掃描器正在從強制取消中恢復，請等待約 %1 秒後重試。</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程启动超时</source>
        <translation>TWAIN 掃描程序啟動逾時</translation>
    </message>
    <message>
        <source>扫描仪超过 %1 秒没有返回进度，已结束无响应的驱动进程。</source>
        <translation>掃描器超過 %1 秒沒有回報進度，已結束無回應的驅動程式程序。</translation>
    </message>
    <message>
        <source>无法启动 TWAIN 扫描进程：%1</source>
        <translation>無法啟動 TWAIN 掃描程序：%1</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程返回无效数据：%1</source>
        <translation>TWAIN 掃描程序傳回無效資料：%1</translation>
    </message>
    <message>
        <source>扫描驱动请求打开厂商窗口，已停止本次扫描。请更新扫描仪驱动。</source>
        <translation>掃描驅動程式要求開啟廠商視窗，已停止本次掃描。請更新掃描器驅動程式。</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程页数校验失败</source>
        <translation>TWAIN 掃描程序頁數校驗失敗</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程事件超过大小限制</source>
        <translation>TWAIN 掃描程序事件超過大小限制</translation>
    </message>
    <message>
        <source>扫描已取消</source>
        <translation>掃描已取消</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程异常退出（代码 %1）</source>
        <translation>TWAIN 掃描程序異常結束（代碼 %1）</translation>
    </message>
    <message>
        <source>TWAIN 扫描进程未返回完成状态</source>
        <translation>TWAIN 掃描程序未回報完成狀態</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-app/document/core_structured_source_exporter</name>
    <message>
        <source>无法写入文本文件：%1</source>
        <translation>無法寫入文字檔：%1</translation>
    </message>
    <message>
        <source>无法保存文本文件：%1</source>
        <translation>無法儲存文字檔：%1</translation>
    </message>
    <message>
        <source>第 %1 页图像为空</source>
        <translation>第 %1 頁影像為空</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>匯出已取消</translation>
    </message>
    <message>
        <source>导出完成</source>
        <translation>匯出完成</translation>
    </message>
    <message>
        <source>正在生成页面内容</source>
        <translation>正在產生頁面內容</translation>
    </message>
    <message>
        <source>第 %1 个输出导出失败</source>
        <translation>第 %1 個輸出匯出失敗</translation>
    </message>
    <message>
        <source>导出请求无效，请重新选择格式后重试。</source>
        <translation>匯出請求無效，請重新選擇格式後重試。</translation>
    </message>
    <message>
        <source>暂不支持导出为此格式：%1</source>
        <translation>暫不支援匯出為此格式：%1</translation>
    </message>
    <message>
        <source>正在准备导出</source>
        <translation>正在準備匯出</translation>
    </message>
    <message>
        <source>正在渲染页面</source>
        <translation>正在算繪頁面</translation>
    </message>
    <message>
        <source>无法打开 PDF：%1</source>
        <translation>無法開啟 PDF：%1</translation>
    </message>
    <message>
        <source>PDF 没有可导出的页面：%1</source>
        <translation>PDF 沒有可匯出的頁面：%1</translation>
    </message>
    <message>
        <source>PDF 第 %1 页尺寸无效</source>
        <translation>PDF 第 %1 頁尺寸無效</translation>
    </message>
    <message>
        <source>PDF 第 %1 页渲染失败</source>
        <translation>PDF 第 %1 頁算繪失敗</translation>
    </message>
    <message>
        <source>OFD 没有可导出的页面：%1</source>
        <translation>OFD 沒有可匯出的頁面：%1</translation>
    </message>
    <message>
        <source>OFD 第 %1 页渲染失败</source>
        <translation>OFD 第 %1 頁算繪失敗</translation>
    </message>
    <message>
        <source>无法读取待导出的文件，请重新选择文件。</source>
        <translation>無法讀取待匯出的檔案，請重新選擇檔案。</translation>
    </message>
    <message>
        <source>无法加载图片：%1</source>
        <translation>無法載入圖片：%1</translation>
    </message>
    <message>
        <source>第 %1 / %2 页</source>
        <translation>第 %1 / %2 頁</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-structure/export/dualpdfexporter</name>
    <message>
        <source>无页面可导出</source>
        <translation>沒有可匯出的頁面</translation>
    </message>
    <message>
        <source>创建 PDF 文档失败</source>
        <translation>建立 PDF 文件失敗</translation>
    </message>
    <message>
        <source>加载字体失败</source>
        <translation>載入字型失敗</translation>
    </message>
    <message>
        <source>没有可写出的页面</source>
        <translation>沒有可輸出的頁面</translation>
    </message>
    <message>
        <source>PDF 保存失败</source>
        <translation>PDF 儲存失敗</translation>
    </message>
    <message>
        <source>无法写入文件：%1</source>
        <translation>無法寫入檔案：%1</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_job_renderer</name>
    <message>
        <source>源文件不可读取：%1</source>
        <translation>來源檔案無法讀取：%1</translation>
    </message>
    <message>
        <source>无法打开 PDF 源文件：%1</source>
        <translation>無法開啟 PDF 來源檔案：%1</translation>
    </message>
    <message>
        <source>无法打开图片源文件：%1</source>
        <translation>無法開啟圖片來源檔案：%1</translation>
    </message>
    <message>
        <source>源文件没有可打印页面：%1</source>
        <translation>來源檔案沒有可列印的頁面：%1</translation>
    </message>
    <message>
        <source>第 %1 页没有可打印图像</source>
        <translation>第 %1 頁沒有可列印的影像</translation>
    </message>
    <message>
        <source>第 %1 页的源文件不可读取</source>
        <translation>第 %1 頁的來源檔案無法讀取</translation>
    </message>
    <message>
        <source>无法打开第 %1 页对应的 PDF 源文件</source>
        <translation>無法開啟第 %1 頁對應的 PDF 來源檔案</translation>
    </message>
    <message>
        <source>第 %1 页在源文件中不存在</source>
        <translation>第 %1 頁在來源檔案中不存在</translation>
    </message>
    <message>
        <source>第 %1 页的源图片不可读取</source>
        <translation>第 %1 頁的來源圖片無法讀取</translation>
    </message>
    <message>
        <source>第 %1 页读取源图片失败</source>
        <translation>第 %1 頁讀取來源圖片失敗</translation>
    </message>
    <message>
        <source>第 %1 页生成打印数据失败</source>
        <translation>第 %1 頁產生列印資料失敗</translation>
    </message>
    <message>
        <source>没有选中可打印页面</source>
        <translation>沒有選取可列印的頁面</translation>
    </message>
    <message>
        <source>无法启动打印任务</source>
        <translation>無法啟動列印工作</translation>
    </message>
    <message>
        <source>创建第 %1 张打印页失败</source>
        <translation>建立第 %1 張列印頁失敗</translation>
    </message>
    <message>
        <source>打印任务未能提交到打印队列</source>
        <translation>列印工作未能提交到列印佇列</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_service_backend</name>
    <message>
        <source>没有可读取的源文件</source>
        <translation>沒有可讀取的來源檔案</translation>
    </message>
    <message>
        <source>无可打印的内容</source>
        <translation>沒有可列印的內容</translation>
    </message>
    <message>
        <source>打印失败，请检查打印机状态。</source>
        <translation>列印失敗，請檢查印表機狀態。</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/print_audit_bridge</name>
    <message>
        <source>打印任务未能提交到系统队列</source>
        <translation>列印工作未能提交到系統佇列</translation>
    </message>
</context>
<context>
    <name>Quillo::doc-ui/print/printworkspacedialog</name>
    <message>
        <source>型号：%1</source>
        <translation>型號：%1</translation>
    </message>
    <message>
        <source>位置：%1</source>
        <translation>位置：%1</translation>
    </message>
    <message>
        <source>系统队列：%1</source>
        <translation>系統佇列：%1</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>关闭打印窗口</source>
        <translation>關閉列印視窗</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>第一頁</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>最後一頁</translation>
    </message>
    <message>
        <source>打印机</source>
        <translation>印表機</translation>
    </message>
    <message>
        <source>打印份数</source>
        <translation>列印份數</translation>
    </message>
    <message>
        <source>页面</source>
        <translation>頁面</translation>
    </message>
    <message>
        <source>页面范围</source>
        <translation>頁面範圍</translation>
    </message>
    <message>
        <source>全部页面</source>
        <translation>全部頁面</translation>
    </message>
    <message>
        <source>指定范围</source>
        <translation>指定範圍</translation>
    </message>
    <message>
        <source>至</source>
        <translation>至</translation>
    </message>
    <message>
        <source>页</source>
        <translation>頁</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>縮放</translation>
    </message>
    <message>
        <source>页面缩放</source>
        <translation>頁面縮放</translation>
    </message>
    <message>
        <source>适合整张纸（推荐）</source>
        <translation>符合整張紙（建議）</translation>
    </message>
    <message>
        <source>适合可打印区域（会缩小）</source>
        <translation>符合可列印區域（會縮小）</translation>
    </message>
    <message>
        <source>铺满纸张（可能裁切）</source>
        <translation>填滿紙張（可能裁切）</translation>
    </message>
    <message>
        <source>实际大小（100%，可能裁切）</source>
        <translation>實際大小（100%，可能裁切）</translation>
    </message>
    <message>
        <source>纸张尺寸</source>
        <translation>紙張尺寸</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>打印方向</source>
        <translation>列印方向</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>纵向</source>
        <translation>直向</translation>
    </message>
    <message>
        <source>横向</source>
        <translation>橫向</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>輸出</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>色彩</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>色彩模式</translation>
    </message>
    <message>
        <source>双面</source>
        <translation>雙面</translation>
    </message>
    <message>
        <source>双面打印</source>
        <translation>雙面列印</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>  打印</source>
        <translation>  列印</translation>
    </message>
    <message>
        <source>开始打印</source>
        <translation>開始列印</translation>
    </message>
    <message>
        <source>未检测到可用打印机</source>
        <translation>未偵測到可用的印表機</translation>
    </message>
    <message>
        <source>请先在系统中添加打印机，然后重新打开打印窗口。</source>
        <translation>請先在系統中新增印表機，然後重新開啟列印視窗。</translation>
    </message>
    <message>
        <source>保持原稿</source>
        <translation>保持原稿</translation>
    </message>
    <message>
        <source>单面</source>
        <translation>單面</translation>
    </message>
    <message>
        <source>打印机已就绪</source>
        <translation>印表機已就緒</translation>
    </message>
    <message>
        <source>打印机正在工作</source>
        <translation>印表機正在工作</translation>
    </message>
    <message>
        <source>上一任务已中止</source>
        <translation>上一個工作已中止</translation>
    </message>
    <message>
        <source>打印机不可用，请检查连接</source>
        <translation>印表機無法使用，請檢查連線</translation>
    </message>
    <message>
        <source>打印机状态未知</source>
        <translation>印表機狀態不明</translation>
    </message>
    <message>
        <source>自定义纸张</source>
        <translation>自訂紙張</translation>
    </message>
    <message>
        <source>黑白（灰度）</source>
        <translation>黑白（灰階）</translation>
    </message>
    <message>
        <source>自动双面</source>
        <translation>自動雙面</translation>
    </message>
    <message>
        <source>双面（长边翻转）</source>
        <translation>雙面（長邊翻轉）</translation>
    </message>
    <message>
        <source>双面（短边翻转）</source>
        <translation>雙面（短邊翻轉）</translation>
    </message>
    <message>
        <source>无可用页面</source>
        <translation>沒有可用的頁面</translation>
    </message>
</context>
</TS>
